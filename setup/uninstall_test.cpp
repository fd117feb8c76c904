#include "setup/uninstall.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/files.h"
#include "setup/installed_files.h"
#include "setup/payload_placement.h"
#include "tests/support/test_folder.h"

namespace quellmark::setup {
namespace {

namespace fs = std::filesystem;
using testing::TestFolder;
using testing::writeFileMakingFolders;

const FilePatience patience{std::chrono::milliseconds(2000), {}};

// What setup listed and what the builds made go; the player's settings and
// files stay, and the folder they keep is marked as ours by an empty list.
TEST(UninstallTest, RemovesWhatSetupAndTheBuildsMadeAndKeepsThePlayersFiles) {
    TestFolder folder;
    const fs::path installation = folder / L"install";
    for (const wchar_t* file : {L"QuellmarkLauncher.exe", L"kit\\defaults\\keybinds.ini", L"disc\\Quellmark.bin",
                                L"game\\QuellmarkVantorel.exe", L"game\\build-stamp.json", L"game\\cache\\k\\a.dll",
                                L"work\\obj\\a.o", L"QuellmarkSetup.exe", L"disc-import.log", L"Uninstall.exe"}) {
        writeFileMakingFolders(installation / file, "ours");
    }
    writeFileMakingFolders(installation / L"kit\\defaults\\keybinds.ini", "keys");
    writeFileMakingFolders(installation / L"game\\keybinds.ini", "keys");
    writeFileMakingFolders(installation / L"game\\settings.toml", "player");
    writeFileMakingFolders(installation / L"kit\\mine.txt", "player");
    writeFileMakingFolders(folder / L"outside.txt", "not ours");
    writePathList(installedFilesListPath(installation),
                  {L"QuellmarkLauncher.exe", L"kit\\defaults\\keybinds.ini", L"disc\\Quellmark.bin", L"..\\outside.txt"},
                  patience);
    std::vector<std::string> problems;
    uninstall(installation, patience, [&](const std::string& p) { problems.push_back(p); });
    EXPECT_TRUE(problems.empty());
    for (const wchar_t* gone : {L"QuellmarkLauncher.exe", L"kit\\defaults", L"disc", L"game\\QuellmarkVantorel.exe",
                                L"game\\build-stamp.json", L"game\\cache", L"work", L"QuellmarkSetup.exe",
                                L"disc-import.log", L"game\\keybinds.ini"}) {
        EXPECT_FALSE(fs::exists(installation / gone)) << fs::path(gone).string();
    }
    EXPECT_TRUE(fs::exists(installation / L"Uninstall.exe"));  // its own copy removes it
    EXPECT_EQ(readFileBytes(installation / L"game\\settings.toml"), "player");
    EXPECT_EQ(readFileBytes(installation / L"kit\\mine.txt"), "player");
    EXPECT_EQ(readFileBytes(folder / L"outside.txt"), "not ours");
    EXPECT_EQ(readFileBytes(installedFilesListPath(installation)), "");
}

// A changed key layout is the player's; a folder without a list is no
// folder of ours: only setup's own files go, by name.
TEST(UninstallTest, AChangedKeyLayoutAndAFolderWithoutAListKeepTheirFiles) {
    TestFolder folder;
    const fs::path installation = folder / L"install";
    writeFileMakingFolders(installation / L"kit\\defaults\\keybinds.ini", "keys");
    writeFileMakingFolders(installation / L"game\\keybinds.ini", "my keys");
    writeFileMakingFolders(installation / L"work\\notes.txt", "player");
    writeFileMakingFolders(installation / L"QuellmarkSetup.exe", "ours");
    uninstall(installation, patience, [](const std::string&) {});
    EXPECT_EQ(readFileBytes(installation / L"game\\keybinds.ini"), "my keys");
    EXPECT_EQ(readFileBytes(installation / L"work\\notes.txt"), "player");
    EXPECT_FALSE(fs::exists(installation / L"QuellmarkSetup.exe"));
}

// The folders setup made go while empty, never one above them or one that
// does not contain the installation.
TEST(UninstallTest, TheFoldersSetupMadeGoWhileEmpty) {
    TestFolder folder;
    const fs::path installation = folder / L"New" / L"Sub" / L"install";
    fs::create_directories(installation);
    removeMadeFolders(installation, folder / L"Other");
    EXPECT_FALSE(fs::exists(installation));
    EXPECT_TRUE(fs::exists(folder / L"New" / L"Sub"));
    writeFileMakingFolders(folder / L"New" / L"keep.txt", "player");
    removeMadeFolders(installation, folder / L"New");
    EXPECT_FALSE(fs::exists(folder / L"New" / L"Sub"));
    EXPECT_EQ(readFileBytes(folder / L"New" / L"keep.txt"), "player");
    EXPECT_TRUE(fs::exists(folder.path()));
}

}  // namespace
}  // namespace quellmark::setup
