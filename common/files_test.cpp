#include "common/files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>

#include "common/locations.h"
#include "common/text.h"
#include "common/win_handle.h"
#include "tests/support/error_message.h"
#include "tests/support/test_folder.h"
#include "tests/support/unreadable_file.h"

namespace quellmark {
namespace {

using testing::errorMessage;
using testing::UnreadableFile;
using testing::TestFolder;

TEST(FilesTest, ReadsBytesExactly) {
    TestFolder folder;
    writeFileAtomic(folder / L"empty", "");
    writeFileAtomic(folder / L"crlf", std::string("\r\n\0z", 4));
    EXPECT_EQ(readFileBytes(folder / L"empty"), "");
    EXPECT_EQ(readFileBytes(folder / L"crlf"), std::string("\r\n\0z", 4));
    const auto missing = folder / L"missing.json";
    EXPECT_EQ(errorMessage([&] { readFileBytes(missing); }), "Cannot read " + pathToUtf8(missing));
}

// A read that fails after the file opened must not pass for a shorter
// (here: empty) file; whoever writes it back would cut it.
TEST(FilesTest, ReadThatFailsAfterOpeningIsAnError) {
    TestFolder folder;
    const auto path = folder / L"settings.toml";
    const UnreadableFile unreadable(path);
    ASSERT_TRUE(unreadable.ok());
    EXPECT_EQ(errorMessage([&] { readFileBytes(path); }), "Cannot read " + pathToUtf8(path));
}

TEST(FilesTest, AtomicWriteCreatesFoldersAndLeavesNoTemporary) {
    TestFolder folder;
    const auto target = folder / L"a" / L"b" / L"build-stamp.json";
    writeFileAtomic(target, "old");
    writeFileAtomic(target, "new content");
    EXPECT_EQ(readFileBytes(target), "new content");
    EXPECT_FALSE(std::filesystem::exists(folder / L"a" / L"b" / L"build-stamp.json.tmp"));
}

TEST(FilesTest, FailedWriteNamesTheTargetNotTheTemporary) {
    TestFolder folder;
    const auto target = folder / L"functions.txt";
    std::filesystem::create_directories(folder / L"functions.txt.tmp");  // the temporary cannot be opened
    EXPECT_EQ(errorMessage([&] { writeFileAtomic(target, "x"); }), "Cannot write " + pathToUtf8(target));
}

TEST(FilesTest, FailedMoveKeepsTheOldContentAndRemovesTheTemporary) {
    TestFolder folder;
    const auto target = folder / L"QuellmarkVantorel.exe";
    writeFileAtomic(target, "old");
    // A running program holds its file open without delete sharing.
    UniqueHandle locked(CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(locked);
    EXPECT_EQ(errorMessage([&] { writeFileAtomic(target, "new"); }),
              "Cannot replace " + pathToUtf8(target) + ": " + pathToUtf8(target) +
                  " is held by another program. A virus scan, the search indexer or a sync or backup program may "
                  "still be reading it: wait until it is done, then try again.");
    EXPECT_FALSE(std::filesystem::exists(folder / L"QuellmarkVantorel.exe.tmp"));
    locked.reset();
    EXPECT_EQ(readFileBytes(target), "old");
    writeFileAtomic(target, "new");
    EXPECT_EQ(readFileBytes(target), "new");
}

// A file read over and over (by the launcher, the game, a scanner) is still
// saved every time: a read that has it open at the instant of the move only
// delays the move. And every read sees a whole version.
TEST(FilesTest, ReadingWhileTheFileIsReplacedNeitherBlocksTheReplaceNorTearsTheRead) {
    TestFolder folder;
    const auto target = folder / L"settings.toml";
    const std::string versions[] = {std::string(3000, 'a'), std::string(5000, 'b')};
    writeFileAtomic(target, versions[0]);
    std::atomic<bool> writing{true};
    std::atomic<int> reads{0};
    std::atomic<int> torn{0};
    std::atomic<int> unread{0};
    std::thread reader([&] {
        while (writing) {
            try {
                const std::string bytes = readFileBytes(target);
                if (bytes != versions[0] && bytes != versions[1]) ++torn;
            } catch (const std::exception&) {
                ++unread;
            }
            ++reads;
            Sleep(1);
        }
    });
    int failed = 0;
    for (int i = 0; i < 300; ++i) {
        try {
            writeFileAtomic(target, versions[i % 2]);
        } catch (const std::exception&) {
            ++failed;
        }
    }
    writing = false;
    reader.join();
    EXPECT_EQ(failed, 0) << "of 300 saves, during " << reads << " reads";
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(unread, 0);
    EXPECT_GT(reads, 0);
}

TEST(LocationsTest, FindsExecutableAndUserDataFolder) {
    EXPECT_EQ(executablePath().filename(), L"common_test.exe");
    EXPECT_TRUE(executablePath().is_absolute());
    const auto userData = userDataFolder();
    EXPECT_EQ(userData.filename(), L"QuellmarkVantorel");
    EXPECT_EQ(userData.parent_path().filename(), L"Local");
}

}  // namespace
}  // namespace quellmark
