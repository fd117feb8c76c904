#include "setup/payload_placement.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "common/files.h"
#include "common/installation_layout.h"
#include "common/shared_files.h"
#include "setup/installed_files.h"
#include "tests/support/test_folder.h"

namespace quellmark::setup {
namespace {

namespace fs = std::filesystem;
using testing::TestFolder;
using testing::writeFileMakingFolders;

const FilePatience patience{std::chrono::milliseconds(2000), {}};

// Unpacks a payload into a staging folder as the installer does, with its list.
fs::path stage(const TestFolder& folder, const std::vector<std::pair<std::wstring, std::string>>& files) {
    const fs::path staging = folder / L"staging";
    std::vector<std::wstring> list;
    for (const auto& [name, text] : files) {
        writeFileMakingFolders(staging / name, text);
        list.push_back(name);
    }
    writePathList(staging / payloadListName, list, patience);
    return staging;
}

std::vector<std::wstring> listed(const fs::path& installation) {
    return readPathList(installedFilesListPath(installation)).value_or(std::vector<std::wstring>{});
}

// A first installation: the payload in place and listed, the default key
// layout copied, setup's own copy kept, nothing staged left.
TEST(PayloadPlacementTest, AFirstInstallationPlacesAndListsThePayload) {
    TestFolder folder;
    const fs::path installation = folder / L"Quellmark Vantor\u00e9l";
    EXPECT_EQ(makeInstallationFolder(installation), installation);
    EXPECT_EQ(makeInstallationFolder(installation), fs::path());
    writeFileMakingFolders(folder / L"setup.exe", "setup");
    const fs::path staging =
        stage(folder, {{L"QuellmarkLauncher.exe", "launcher"}, {L"kit\\defaults\\keybinds.ini", "keys"}});
    std::vector<std::string> problems;
    placePayload(staging, installation, folder / L"setup.exe", patience, [&](const std::string& p) { problems.push_back(p); });
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(readFileBytes(installation / L"QuellmarkLauncher.exe"), "launcher");
    EXPECT_EQ(readFileBytes(keyBindingsPath(gameFolderOf(installation))), "keys");
    EXPECT_EQ(readFileBytes(installation / setupCopyName), "setup");
    EXPECT_TRUE(fs::is_directory(installation / L"disc"));
    EXPECT_FALSE(fs::exists(staging));
    EXPECT_EQ(listed(installation), (std::vector<std::wstring>{L"QuellmarkLauncher.exe", L"kit\\defaults\\keybinds.ini"}));
}

// A repair writes the kit again: what the old kit had and the new one lacks
// goes with its folder; the disc the import placed, the player's files and
// their key layout stay; a list line outside the folder is never followed.
TEST(PayloadPlacementTest, ARepairReplacesTheKitAndKeepsTheDiscAndThePlayersFiles) {
    TestFolder folder;
    const fs::path installation = folder / L"install";
    writeFileMakingFolders(folder / L"outside.txt", "not ours");
    writeFileMakingFolders(installation / L"kit\\oldtool\\old.exe", "old");
    writeFileMakingFolders(installation / L"kit\\mine.txt", "player");
    writeFileMakingFolders(installation / L"kit\\tool.exe", "tool 1");
    writeFileMakingFolders(installation / L"disc\\Quellmark.bin", "disc");
    writeFileMakingFolders(keyBindingsPath(gameFolderOf(installation)), "my keys");
    writePathList(installedFilesListPath(installation),
                  {L"kit\\tool.exe", L"kit\\oldtool\\old.exe", L"disc\\Quellmark.bin", L"..\\outside.txt"}, patience);
    const fs::path staging = stage(folder, {{L"kit\\tool.exe", "tool 2"}, {L"kit\\defaults\\keybinds.ini", "keys"}});
    placePayload(staging, installation, {}, patience, [](const std::string&) {});
    EXPECT_EQ(readFileBytes(installation / L"kit\\tool.exe"), "tool 2");
    EXPECT_FALSE(fs::exists(installation / L"kit\\oldtool"));
    EXPECT_EQ(readFileBytes(installation / L"kit\\mine.txt"), "player");
    EXPECT_EQ(readFileBytes(installation / L"disc\\Quellmark.bin"), "disc");
    EXPECT_EQ(readFileBytes(keyBindingsPath(gameFolderOf(installation))), "my keys");
    EXPECT_EQ(readFileBytes(folder / L"outside.txt"), "not ours");
    EXPECT_EQ(listed(installation),
              (std::vector<std::wstring>{L"disc\\Quellmark.bin", L"kit\\tool.exe", L"kit\\defaults\\keybinds.ini"}));
}

// A folder in a file's place is no hold: refused at once with the cause,
// and whatever may have been placed before it is listed for the uninstaller.
TEST(PayloadPlacementTest, AFolderInAFilesPlaceIsRefusedAtOnceAndThePlacedFilesStayListed) {
    TestFolder folder;
    const fs::path installation = folder / L"install";
    writeFileMakingFolders(installation / L"game.toml\\inside.txt", "x");
    const fs::path staging = stage(folder, {{L"a.exe", "a"}, {L"game.toml", "config"}});
    const auto started = std::chrono::steady_clock::now();
    try {
        placePayload(staging, installation, {}, {std::chrono::milliseconds(30000), {}}, [](const std::string&) {});
        FAIL() << "placed over a folder";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Cannot write " + (installation / L"game.toml").string() + ": ", 0), 0u)
            << error.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(readFileBytes(installation / L"game.toml\\inside.txt"), "x");
    EXPECT_EQ(listed(installation), (std::vector<std::wstring>{L"a.exe", L"game.toml"}));
}

// A scanner that holds the old copy, sharing deletion (access denied while
// it reads), is waited for as one that does not share it.
TEST(PayloadPlacementTest, AFileHeldByAReaderIsReplacedOnceItLetsGo) {
    TestFolder folder;
    const fs::path installation = folder / L"install";
    for (const DWORD sharing : {DWORD{FILE_SHARE_READ}, DWORD{FILE_SHARE_READ | FILE_SHARE_DELETE}}) {
        writeFileMakingFolders(installation / L"game.toml", "old");
        const fs::path staging = stage(folder, {{L"game.toml", "new"}});
        HANDLE held = CreateFileW((installation / L"game.toml").c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        std::thread letGo([held] {
            Sleep(500);
            CloseHandle(held);
        });
        placePayload(staging, installation, {}, patience, [](const std::string&) {});
        letGo.join();
        EXPECT_EQ(readFileBytes(installation / L"game.toml"), "new") << "sharing " << sharing;
    }
}

}  // namespace
}  // namespace quellmark::setup
