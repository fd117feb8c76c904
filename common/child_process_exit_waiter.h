// One wait, with a time limit, for the first of many child processes to end.
// A single WaitForMultipleObjects watches at most 64 handles, and "--jobs"
// may ask for more compilers than that. Past that limit every process gets
// a thread-pool wait (RegisterWaitForSingleObject) that sets one shared
// event, and the caller's one wait is on that event instead.
//
// The waiter only decides how soon the caller wakes: callers still check
// every process themselves after each wait, so a lost or failed registration
// costs at most one time limit of latency, never a missed exit.
#pragma once

#include <windows.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "common/win_handle.h"

namespace quellmark {

class ProcessExitWaiter {
public:
    // Keeps a thread-pool wait registered for one process while it lives.
    // Destroy it before the process handle is closed.
    class Watch {
    public:
        Watch(HANDLE process, HANDLE anyExited);
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;
        ~Watch();

    private:
        HANDLE wait_ = nullptr;
    };

    // mostProcesses: the largest number of processes ever waited on at once.
    explicit ProcessExitWaiter(size_t mostProcesses);

    // A registration for process when this waiter needs one, else nothing.
    std::unique_ptr<Watch> watch(HANDLE process) const;

    // Returns when one of processes has ended (true) or timeoutMs has passed (false).
    bool waitForAny(const std::vector<HANDLE>& processes, DWORD timeoutMs);

private:
    UniqueHandle anyExited_;  // manual-reset event; only past the platform limit
};

}  // namespace quellmark
