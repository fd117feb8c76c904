#include "setup/folder_check.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/files.h"
#include "common/locations.h"
#include "common/text.h"
#include "setup/installed_files.h"
#include "tests/support/test_folder.h"

namespace quellmark::setup {
namespace {

namespace fs = std::filesystem;
using testing::TestFolder;

// A usable folder passes, and the check leaves nothing behind: the player
// may still pick another folder on the page.
TEST(FolderCheckTest, ANewFolderIsUsableAndTheFoldersMadeForTheCheckGoAgain) {
    TestFolder folder;
    const fs::path chosen = folder / L"Games" / L"Quellmark Vantor\u00e9l";
    EXPECT_EQ(folderProblem(chosen), "");
    EXPECT_FALSE(fs::exists(folder / L"Games"));

    fs::create_directories(chosen);
    writeFileAtomic(chosen / L"keep.txt", "player file");
    EXPECT_EQ(folderProblem(chosen), "");
    EXPECT_EQ(readFileBytes(chosen / L"keep.txt"), "player file");
    EXPECT_EQ(std::distance(fs::directory_iterator(chosen), fs::directory_iterator()), 1);
}

TEST(FolderCheckTest, FoldersThatCannotBeUsedAreRefusedWithTheReason) {
    TestFolder folder;
    writeFileAtomic(folder / L"a file", "x");
    const struct {
        fs::path folder;
        std::string reason;
    } cases[] = {
        {L"Games\\Quellmark", "Choose a full folder path, such as C:\\Games\\Quellmark Vantorel."},
        {folder / L"a file", "is a file. Choose a folder."},
        {folder / L"a file" / L"below", "Cannot create the folder"},
    };
    for (const auto& refused : cases) {
        const std::string problem = folderProblem(refused.folder);
        EXPECT_NE(problem.find(refused.reason), std::string::npos) << problem;
    }
}

// A drive's root and the system's and the account's own folders are never
// an installation's folder, however they are written; a folder below them is.
TEST(FolderCheckTest, ReservedFoldersAreRefusedInEveryFormAndTheirSubfoldersAreNot) {
    const std::vector<ReservedFolder> reserved{
        {L"C:\\Users\\Player", "your profile folder", false},
        {L"C:\\Windows", "the Windows folder", true},
        {L"C:\\Program Files", "the program files folder", false},
    };
    const struct {
        const wchar_t* folder;
        const char* refusedAs;  // empty: usable
    } cases[] = {
        {L"C:\\", "the root of a drive"},
        {L"R:\\", "the root of a drive"},
        {L"C:\\Users\\Player", "your profile folder"},
        {L"c:/users/player/", "your profile folder"},
        {L"C:\\Users\\Player\\.", "your profile folder"},
        {L"C:\\Users\\Player\\Games\\Quellmark Vantorel", ""},
        {L"C:\\Users\\Players", ""},
        {L"C:\\Windows\\Temp\\Quellmark", "the Windows folder"},
        {L"C:\\WindowsGames", ""},
        {L"C:\\Program Files", "the program files folder"},
        {L"C:\\Program Files\\Quellmark Vantorel", ""},
        {L"C:\\Quellmark Vantorel", ""},
    };
    for (const auto& test : cases) {
        const std::string problem = reservedFolderProblem(test.folder, reserved);
        if (*test.refusedAs == 0) {
            EXPECT_EQ(problem, "") << pathToUtf8(test.folder);
        } else {
            EXPECT_NE(problem.find(std::string("is ") + test.refusedAs), std::string::npos) << problem;
        }
    }
}

TEST(FolderCheckTest, ThisSystemsProfileFolderIsRefused) {
    const std::string problem = folderProblem(profileFolder());
    EXPECT_NE(problem.find("your profile folder"), std::string::npos) << problem;
}

// Only a missing or empty folder, or one of ours, is taken as it is.
TEST(FolderCheckTest, AFolderHoldingAnythingButAnInstallationOfOursHoldsOtherFiles) {
    TestFolder folder;
    EXPECT_FALSE(holdsOtherFiles(folder / L"missing"));
    fs::create_directories(folder / L"empty");
    EXPECT_FALSE(holdsOtherFiles(folder / L"empty"));
    fs::create_directories(folder / L"games" / L"work" / L"project");
    writeFileAtomic(folder / L"games" / L"work" / L"project" / L"notes.txt", "thesis");
    EXPECT_TRUE(holdsOtherFiles(folder / L"games"));
    fs::create_directories(folder / L"ours" / L"game");
    writeFileAtomic(folder / L"ours" / L"game" / L"settings.toml", "[video]");
    writeFileAtomic(folder / L"ours" / installedFilesListName, "");
    EXPECT_FALSE(holdsOtherFiles(folder / L"ours"));
    fs::create_directories(folder / L"older");
    writeFileAtomic(folder / L"older" / L"QuellmarkLauncher.exe", "MZ");
    EXPECT_FALSE(holdsOtherFiles(folder / L"older"));
}

// The folder page's whole decision: the form the system resolves, a folder
// of our own below one that holds other files, one installation only.
TEST(FolderCheckTest, ChoosingAFolderResolvesItAndGivesAFolderOfOurOwnBelowOtherFiles) {
    TestFolder folder;
    writeFileAtomic(folder / L"save.dat", "player");
    for (const std::wstring& form : {folder.path().wstring() + L"\\", folder.path().wstring() + L"\\.",
                                     folder.path().wstring()}) {
        const FolderChoice choice = chooseFolder({form, L"kit\\a.txt", {}});
        EXPECT_EQ(choice.exit, SetupExit::Installed) << choice.reason;
        EXPECT_EQ(choice.folder, folder / ownFolderName);
    }
    const fs::path installed = folder / L"Installed";
    fs::create_directories(installed);
    writeFileAtomic(installed / L"Uninstall.exe", "MZ");
    const FolderChoice second = chooseFolder({folder / L"Second", L"kit\\a.txt", installed});
    EXPECT_EQ(second.exit, SetupExit::Folder);
    EXPECT_NE(second.reason.find("is already installed in " + pathToUtf8(installed)), std::string::npos) << second.reason;
    EXPECT_EQ(chooseFolder({installed.wstring() + L"\\", L"kit\\a.txt", installed}).exit, SetupExit::Installed);
}

// A repair needs room only for what is missing: what the last setup listed
// and still finds counts as room.
TEST(FolderCheckTest, FreeSpaceCountsWhatARepairFindsInPlace) {
    TestFolder folder;
    const fs::path installation = folder / L"Installed";
    fs::create_directories(installation);
    writeFileAtomic(installation / L"kit.bin", std::string(16u << 20, 'k'));
    const std::uint64_t payload = freeBytesFor(installation) / 1024 + (8u << 10);
    const FolderChoice fresh = chooseFolder({folder / L"New", L"", {}, payload});
    EXPECT_EQ(fresh.exit, SetupExit::Space);
    EXPECT_NE(fresh.reason.find("There is not enough free space for "), std::string::npos) << fresh.reason;
    writePathList(installedFilesListPath(installation), {L"kit.bin", L"..\\elsewhere.bin"}, {briefFileWait, {}});
    EXPECT_EQ(installedKilobytes(installation), 16u << 10);
    EXPECT_EQ(chooseFolder({installation, L"", installation, payload}).exit, SetupExit::Installed);
}

// A repair of a folder the depth check now refuses says the road out.
TEST(FolderCheckTest, ARepairOfAFolderTooDeepSaysToUninstallAndInstallIntoAShorterFolder) {
    TestFolder folder;
    const fs::path installation = folder / L"Installed";
    fs::create_directories(installation);
    const std::wstring deep(300, L'd');
    const FolderChoice repair = chooseFolder({installation, deep, installation});
    EXPECT_EQ(repair.exit, SetupExit::Folder);
    EXPECT_NE(repair.reason.find("is too deep"), std::string::npos) << repair.reason;
    EXPECT_NE(repair.reason.find("Uninstall it (your saves and settings are kept), then run setup again and install "
                                 "into a shorter folder, such as C:\\Games\\Quellmark Vantorel."),
              std::string::npos)
        << repair.reason;
    const FolderChoice fresh = chooseFolder({folder / L"New", deep, {}});
    EXPECT_EQ(fresh.exit, SetupExit::Folder);
    EXPECT_EQ(fresh.reason.find("Uninstall"), std::string::npos) << fresh.reason;
}

// Said only when setup runs as another account than the one signed in; under
// Wine, and in this test's own process, they are one account.
TEST(FolderCheckTest, TheAccountNoteIsSaidOnlyForAnotherAccount) {
    EXPECT_EQ(otherAccountNote(L"Admin", L"Sam"),
              "Setup runs as Admin, not as Sam: it installs for the account Admin only.");
    EXPECT_EQ(otherAccountNote(L"Sam", L"Sam"), "");
    EXPECT_EQ(otherAccountNote(L"Admin", L""), "");
    EXPECT_EQ(otherAccountNote(), "");
}

}  // namespace
}  // namespace quellmark::setup
