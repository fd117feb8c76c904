// A program started on its own: its output lands in the log, it is seen
// running and then ended with its exit code, and a refused start says why.
#include "common/detached_process.h"

#include <gtest/gtest.h>

#include "common/child_process.h"
#include "common/files.h"
#include "common/text.h"
#include "tests/support/test_folder.h"

namespace quellmark {
namespace {

const std::wstring helper = QUELLMARK_CHILD_HELPER_EXE;

TEST(DetachedProcessTest, RunsOnItsOwnIntoItsLogAndEndsWithItsCode) {
    testing::TestFolder folder;
    const std::filesystem::path log = folder / L"game-last.log";
    writeFileAtomic(log, "the last start's output\n");
    const UniqueHandle process = startDetached(helper, buildCommandLine({helper, L"out", L"started", L"sleep", L"1500",
                                                                         L"err", L"ending", L"exit", L"3"}),
                                               0, L"", folder.path(), log);
    ASSERT_TRUE(process);
    EXPECT_EQ(exitCodeIfEnded(process.get(), 0), std::nullopt);
    ASSERT_EQ(WaitForSingleObject(process.get(), 20000), WAIT_OBJECT_0);
    EXPECT_EQ(exitCodeIfEnded(process.get(), 0), std::optional<DWORD>(3));
    // Standard output and error both, and nothing of the last start.
    std::string output = readFileBytes(log);
    std::erase(output, '\r');
    EXPECT_EQ(output, "started\nending\n");
}

TEST(DetachedProcessTest, ARefusedStartSaysWhy) {
    testing::TestFolder folder;
    const std::filesystem::path missing = folder / L"QuellmarkVantorel.exe";
    try {
        startDetached(missing, missing.wstring(), 0, L"", folder.path(), folder / L"game-last.log");
        ADD_FAILURE() << "started a missing program";
    } catch (const StartRefused& refused) {
        EXPECT_EQ(refused.code(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
        EXPECT_EQ(std::string(refused.what()), "Cannot start " + pathToUtf8(missing) + " (error 2)");
    }
    EXPECT_THROW(startDetached(helper, helper, 0, L"", folder.path(), folder / L"no such folder" / L"game-last.log"),
                 std::runtime_error);
}

}  // namespace
}  // namespace quellmark
