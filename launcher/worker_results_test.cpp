#include "launcher/worker_results.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "launcher/worker_thread.h"

namespace quellmark::launcher {
namespace {

using Kind = WorkerResult::Kind;

TEST(WorkerResultsTest, ResultsComeFromTheQueueInOrderAndTheNoticeCarriesNothing) {
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    WorkerResults results;
    results.post(window, {Kind::BuildLine, 42, L"Compiling"});
    results.post(window, {Kind::BuildFinished, 3, {}});
    results.post(nullptr, {Kind::DiscChecked, 1, {}});

    MSG message;
    int notices = 0;
    while (PeekMessageW(&message, window, 0, 0, PM_REMOVE)) {
        EXPECT_EQ(message.message, MSG_WORKER_RESULTS);
        EXPECT_EQ(message.wParam, 0u);
        EXPECT_EQ(message.lParam, 0);
        ++notices;
    }
    EXPECT_EQ(notices, 2);
    const std::vector<WorkerResult> taken = results.take();
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].kind, Kind::BuildLine);
    EXPECT_EQ(taken[0].value, 42);
    EXPECT_EQ(taken[0].text, L"Compiling");
    EXPECT_EQ(taken[1].kind, Kind::BuildFinished);
    EXPECT_EQ(taken[2].kind, Kind::DiscChecked);
    // A notice that was not ours finds nothing to act on.
    EXPECT_TRUE(results.take().empty());
    DestroyWindow(window);
}

TEST(WorkerThreadTest, WaitIsBoundedForAThreadThatDoesNotEnd) {
    auto release = std::make_shared<std::atomic<bool>>(false);
    {
        WorkerThread hung;
        hung.start([release] {
            while (!release->load()) Sleep(10);
        });
        // Without the limit this would wait forever.
        EXPECT_FALSE(hung.joinWithin(std::chrono::milliseconds(200)));
        EXPECT_FALSE(hung.joinable());  // let go, not joined
        EXPECT_TRUE(hung.abandoned());
    }
    release->store(true);  // the abandoned thread ends on its own

    WorkerThread quick;
    quick.start([] {});
    EXPECT_TRUE(quick.joinWithin(std::chrono::milliseconds(10000)));
    EXPECT_FALSE(quick.joinable());
    EXPECT_FALSE(quick.abandoned());
}

}  // namespace
}  // namespace quellmark::launcher
