#include "builder/toolchain.h"

#include <gtest/gtest.h>

#include <map>

#include "tests/support/build_context_fixture.h"
#include "tests/support/error_message.h"
#include "tests/support/test_folder.h"

namespace quellmark::builder {
namespace {

using testing::errorMessage;
using testing::TestFolder;

const std::string unusableFolderMessage =
    "The installation folder name contains characters the build tools cannot use. Install into a folder such as "
    "C:\\Games\\Quellmark Vantorel.";

std::map<std::wstring, std::wstring> entriesOf(const std::wstring& block) {
    std::map<std::wstring, std::wstring> entries;
    for (size_t at = 0; at < block.size() && block[at] != L'\0'; at = block.find(L'\0', at) + 1) {
        const std::wstring entry = block.substr(at, block.find(L'\0', at) - at);
        const size_t equals = entry.find(L'=', 1);
        entries[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
    return entries;
}

class ToolchainTest : public ::testing::Test {
protected:
    testing::BuildContextFixture build{L"C:\\Games\\Q\\kit", L"C:\\Games\\Q\\work"};
    const BuildContext& context = build.context;
};

TEST_F(ToolchainTest, ToolsFindOnlyTheToolchainAndTheSystem) {
    const std::wstring path = toolSearchPath(context);
    ASSERT_EQ(path.rfind(L"C:\\Games\\Q\\kit\\toolchain\\bin;", 0), 0u);
    const std::wstring rest = path.substr(path.find(L';') + 1);
    const size_t separator = rest.find(L';');
    ASSERT_NE(separator, std::wstring::npos);
    EXPECT_TRUE(std::filesystem::exists(rest.substr(0, separator) + L"\\kernel32.dll"));
    EXPECT_TRUE(std::filesystem::is_directory(rest.substr(separator + 1)));
}

TEST_F(ToolchainTest, EnvironmentReplacesPathAndTemporaryFoldersAndDropsGameVariables) {
    SetEnvironmentVariableW(L"PSX_FAST_FORWARD_SPEED", L"4");
    SetEnvironmentVariableW(L"QUELLMARK_TEST_KEEP", L"1");
    const auto entries = entriesOf(toolchainEnvironment(context, {{L"EXTRA", L"yes"}}));
    SetEnvironmentVariableW(L"PSX_FAST_FORWARD_SPEED", nullptr);
    SetEnvironmentVariableW(L"QUELLMARK_TEST_KEEP", nullptr);
    EXPECT_EQ(entries.at(L"PATH"), toolSearchPath(context));
    EXPECT_EQ(entries.at(L"TEMP"), L"C:\\Games\\Q\\work\\tmp");
    EXPECT_EQ(entries.at(L"TMP"), L"C:\\Games\\Q\\work\\tmp");
    EXPECT_EQ(entries.at(L"EXTRA"), L"yes");
    EXPECT_EQ(entries.count(L"PSX_FAST_FORWARD_SPEED"), 0u);
    EXPECT_EQ(entries.count(L"QUELLMARK_TEST_KEEP"), 0u);
}

TEST_F(ToolchainTest, ACallersPairOverridesOrRemovesTheDefaults) {
    const auto entries = entriesOf(toolchainEnvironment(context, {{L"PATH", L""}, {L"TMP", L"D:\\t"}}));
    EXPECT_EQ(entries.count(L"PATH"), 0u);
    EXPECT_EQ(entries.count(L"Path"), 0u);
    EXPECT_EQ(entries.at(L"TMP"), L"D:\\t");
}

TEST_F(ToolchainTest, ToolSafePathKeepsAnsiNamesAndShortensOthers) {
    TestFolder folder;
    const std::filesystem::path plain = folder / L"Games Folder";
    const std::filesystem::path japanese = folder / L"\u30B2\u30FC\u30E0";
    std::filesystem::create_directories(plain);
    std::filesystem::create_directories(japanese);

    EXPECT_EQ(toolSafePath(plain), plain);
    const std::filesystem::path safe = toolSafePath(japanese);
    EXPECT_NE(safe, japanese);
    EXPECT_TRUE(std::filesystem::equivalent(safe, japanese));
    EXPECT_EQ(safe.native().find_first_not_of(L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789:\\_~-. "),
              std::wstring::npos);
}

TEST_F(ToolchainTest, ToolSafePathFailsWithoutAShortName) {
    TestFolder folder;
    EXPECT_EQ(errorMessage([&] { toolSafePath(folder / L"\u30B2\u30FC\u30E0-missing"); }), unusableFolderMessage);
}

}  // namespace
}  // namespace quellmark::builder
