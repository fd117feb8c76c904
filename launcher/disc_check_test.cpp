#include "launcher/disc_check.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "common/files.h"
#include "common/sha256.h"
#include "common/win_handle.h"
#include "tests/support/test_folder.h"

namespace quellmark::launcher {
namespace {

using testing::TestFolder;

// A message-only window the disc check reports to, with the results queue
// and quitting flag a launcher would own; take() returns the progress it was
// given, after checking that each result came with a notice.
class MessageWindow {
public:
    MessageWindow() : window_(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr)) {}
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;
    ~MessageWindow() { DestroyWindow(window_); }

    HWND get() const { return window_; }
    DiscHashProgress progress() { return DiscHashProgress(window_, results, quitting); }
    std::vector<int32_t> take() {
        size_t notices = 0;
        MSG msg;
        while (PeekMessageW(&msg, window_, MSG_WORKER_RESULTS, MSG_WORKER_RESULTS, PM_REMOVE)) {
            EXPECT_EQ(msg.wParam, 0u);
            EXPECT_EQ(msg.lParam, 0);
            ++notices;
        }
        std::vector<int32_t> values;
        for (const WorkerResult& result : results.take()) {
            EXPECT_EQ(result.kind, WorkerResult::Kind::DiscProgress);
            values.push_back(result.value);
        }
        EXPECT_EQ(notices, values.size());
        return values;
    }

    WorkerResults results;
    std::atomic<bool> quitting{false};

private:
    HWND window_;
};

TEST(DiscCheckTest, ProgressIsPostedWhenTheWholePercentChanges) {
    MessageWindow window;
    ASSERT_NE(window.get(), nullptr);
    DiscHashProgress progress = window.progress();
    for (uint64_t done : {0, 5, 9, 10, 500, 999, 1000}) EXPECT_TRUE(progress(done, 1000));
    EXPECT_EQ(window.take(), (std::vector<int32_t>{0, 1, 50, 99, 100}));

    // An empty total counts as one byte.
    DiscHashProgress empty = window.progress();
    EXPECT_TRUE(empty(0, 0));
    EXPECT_EQ(window.take(), (std::vector<int32_t>{0}));

    // Without a window the function still tracks the percent and stops once the launcher quits.
    DiscHashProgress silent(nullptr, window.results, window.quitting);
    EXPECT_TRUE(silent(1, 2));
    window.quitting.store(true);
    EXPECT_FALSE(silent(2, 2));
    EXPECT_FALSE(progress(1000, 1000));
    EXPECT_TRUE(window.take().empty());
}

TEST(DiscCheckTest, SizeFirstThenDigest) {
    TestFolder folder;
    MessageWindow window;
    const std::string image(2352 * 3, 'Q');
    writeFileAtomic(folder / L"Quellmark.bin", image);
    const DiscIdentity right{image.size(), sha256Hex(image)};

    EXPECT_TRUE(verifyDiscImage(folder / L"Quellmark.bin", right, window.progress()));
    EXPECT_EQ(window.take(), (std::vector<int32_t>{100}));

    // Rejected before hashing: nothing is posted.
    writeFileAtomic(folder / L"empty.bin", "");
    std::filesystem::create_directories(folder / L"folder.bin");
    for (const wchar_t* name : {L"missing.bin", L"empty.bin", L"folder.bin"}) {
        EXPECT_FALSE(verifyDiscImage(folder / name, right, window.progress())) << name;
    }
    EXPECT_FALSE(verifyDiscImage(folder / L"Quellmark.bin", {image.size() + 2352, right.sha256}, window.progress()));
    EXPECT_TRUE(window.take().empty());

    // Same size, other digest: hashed to the end, then refused.
    EXPECT_FALSE(verifyDiscImage(folder / L"Quellmark.bin", {image.size(), sha256Hex("other")}, window.progress()));
    EXPECT_EQ(window.take(), (std::vector<int32_t>{100}));
    EXPECT_FALSE(verifyDiscImage(folder / L"Quellmark.bin", {image.size(), ""}));

    // A launcher that is quitting stops the hash at its first report.
    window.quitting.store(true);
    const DiscHashProgress quittingHash(nullptr, window.results, window.quitting);
    EXPECT_FALSE(verifyDiscImage(folder / L"Quellmark.bin", right, quittingHash));
}

TEST(DiscCheckTest, InspectionNamesTheFirstConditionThatFails) {
    TestFolder folder;
    const std::string image(2352 * 3, 'Q');
    writeFileAtomic(folder / L"Quellmark.bin", image);
    writeFileAtomic(folder / L"long.bin", image + "Q");
    std::filesystem::create_directories(folder / L"folder.bin");
    const DiscIdentity right{image.size(), sha256Hex(image)};
    struct Case {
        const wchar_t* name;
        DiscIdentity expected;
        DiscFinding finding;
        uint64_t size;
        std::string sha256;
    };
    const Case cases[] = {
        {L"Quellmark.bin", right, DiscFinding::Supported, image.size(), right.sha256},
        {L"missing.bin", right, DiscFinding::Missing, 0, ""},
        {L"folder.bin", right, DiscFinding::Missing, 0, ""},
        {L"long.bin", right, DiscFinding::WrongSize, image.size() + 1, ""},
        {L"Quellmark.bin", {image.size(), sha256Hex("other")}, DiscFinding::OtherContent, image.size(), right.sha256},
    };
    for (const Case& c : cases) {
        const DiscInspection found = inspectDiscImage(folder / c.name, c.expected);
        EXPECT_EQ(found.finding, c.finding) << c.name;
        EXPECT_EQ(found.size, c.size) << c.name;
        EXPECT_EQ(found.sha256, c.sha256) << c.name;
    }

    // An image another program holds open without sharing cannot be hashed; the reason is kept.
    UniqueHandle held(CreateFileW((folder / L"Quellmark.bin").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);
    const DiscInspection locked = inspectDiscImage(folder / L"Quellmark.bin", right);
    EXPECT_EQ(locked.finding, DiscFinding::Unreadable);
    EXPECT_FALSE(locked.problem.empty());
}

}  // namespace
}  // namespace quellmark::launcher
