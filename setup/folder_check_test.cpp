#include "setup/folder_check.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/files.h"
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

}  // namespace
}  // namespace quellmark::setup
