// Installation folders named in scripts the ANSI code page cannot spell:
// every tool is handed the folders' short (8.3) forms, and the build works.
// (Wine gives every existing folder an ASCII short name, so the message for
// a volume without short names is checked on toolSafePath itself, with a
// folder that has none.)
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "common/files.h"
#include "common/text.h"
#include "tests/builder_run.h"
#include "tests/support/pe_image.h"
#include "tests/support/test_folder.h"
#include "tests/support/traces.h"

namespace quellmark::testing {
namespace {

bool isAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string shortFormOf(const std::filesystem::path& path) {
    std::wstring shortForm(32768, L'\0');
    shortForm.resize(GetShortPathNameW(path.c_str(), shortForm.data(), static_cast<DWORD>(shortForm.size())));
    return wideToUtf8(shortForm);
}

struct FolderName {
    const char* script;
    const wchar_t* name;
};

class BuilderFolderNameTest : public ::testing::TestWithParam<FolderName> {};

TEST_P(BuilderFolderNameTest, ToolsGetShortFormsAndTheBuildWorks) {
    TestFolder folder;
    KitOptions options;
    options.control = {"QuellmarkVantorel.capture_delay_ms=50"};
    const KitInfo kit = writeKit(folder / GetParam().name, options);
    const BuildRun run = runBuilderOn(kit, {L"--jobs", L"4"});
    ASSERT_EQ(run.process.exitCode, 0u) << run.process.output;

    const std::string shortRoot = shortFormOf(kit.root);
    ASSERT_FALSE(shortRoot.empty());
    ASSERT_TRUE(isAscii(shortRoot)) << shortRoot;
    size_t runs = 0;
    for (const char* stem : {"quorrix-game", "gcc", "g++", "python"}) {
        for (const Trace& trace : readTraces(programFolder(kit.root, stem), stem)) {
            ++runs;
            EXPECT_EQ(trace.cwd, shortRoot + "\\work") << stem;
            for (const std::string& argument : trace.args) EXPECT_TRUE(isAscii(argument)) << stem << ": " << argument;
            for (const char* variable : {"PATH", "TEMP", "TMP"}) {
                EXPECT_TRUE(isAscii(trace.envValue(variable).value_or(""))) << stem << ": " << variable;
            }
        }
    }
    // The recompiler, a compiler per unit, the linker, the kernel compiler per capture file.
    EXPECT_EQ(runs, 1u + 4u + 1u + kit.captureFiles.size());
    // The user sees the folder by its own name.
    const std::string log = readFileBytes(kit.root / "build.log");
    EXPECT_NE(log.find("\r\ninstallation: " + pathToUtf8(kit.root) + "\r\n"), std::string::npos);
    EXPECT_EQ(normalizedPeSha256(readFileBytes(kit.root / "game" / "QuellmarkVantorel.exe")), kit.normalizedExeSha256);
}

INSTANTIATE_TEST_SUITE_P(Scripts, BuilderFolderNameTest,
                         ::testing::Values(FolderName{"Greek", L"\u03A0\u03B1\u03B9\u03C7\u03BD\u03AF\u03B4\u03B9\u03B1 \u0391"},
                                           FolderName{"Chinese", L"\u6E38\u620F\u6587\u4EF6\u5939"},
                                           FolderName{"Cyrillic", L"\u0418\u0433\u0440\u044B"}),
                         [](const ::testing::TestParamInfo<FolderName>& name) { return std::string(name.param.script); });

}  // namespace
}  // namespace quellmark::testing
