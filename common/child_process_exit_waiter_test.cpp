#include "common/child_process_exit_waiter.h"

#include <gtest/gtest.h>

#include <list>

#include "common/child_process.h"

namespace quellmark {
namespace {

const std::wstring helper = QUELLMARK_CHILD_HELPER_EXE;

// Children that sleep for the given times, watched by one waiter.
class SleepingChildren {
public:
    SleepingChildren(const std::vector<int>& sleepsMs) : waiter_(sleepsMs.size()) {
        for (const int sleepMs : sleepsMs) {
            ChildProcess& child = children_.emplace_back();
            child.start({helper, L"sleep", std::to_wstring(sleepMs)}, L"", L"", false, 0);
            waiter_.watchJob(child.job());
        }
    }

    bool waitForAny(DWORD timeoutMs) {
        std::vector<HANDLE> processes;
        for (const ChildProcess& child : children_) processes.push_back(child.process());
        return waiter_.waitForAny(processes, timeoutMs);
    }
    HANDLE process(size_t index) const { return std::next(children_.begin(), static_cast<long>(index))->process(); }
    bool hasEnded(size_t index) const { return WaitForSingleObject(process(index), 0) == WAIT_OBJECT_0; }

private:
    ProcessExitWaiter waiter_;
    std::list<ChildProcess> children_;
};

TEST(ProcessExitWaiterTest, UpToTheWaitLimitTheProcessesAreWaitedOnDirectly) {
    SleepingChildren children({120000, 300});
    ASSERT_TRUE(children.waitForAny(60000));
    EXPECT_TRUE(children.hasEnded(1));
    EXPECT_FALSE(children.hasEnded(0));
}

// More processes than one platform wait can watch: the wait still returns
// when the last one ends, and again when one of the first ends.
TEST(ProcessExitWaiterTest, PastTheWaitLimitEveryProcessStillWakesTheWait) {
    std::vector<int> sleeps(70, 120000);
    sleeps.back() = 300;
    SleepingChildren children(sleeps);

    ASSERT_TRUE(children.waitForAny(60000));
    EXPECT_TRUE(children.hasEnded(69));
    EXPECT_FALSE(children.hasEnded(0));
    // Whatever else that end posted (a console host of its own, when this
    // test has no console to share, ends with it) wakes a wait or two more.
    while (children.waitForAny(500)) {
    }

    TerminateProcess(children.process(0), 7);
    ASSERT_TRUE(children.waitForAny(60000));
    EXPECT_TRUE(children.hasEnded(0));
}

}  // namespace
}  // namespace quellmark
