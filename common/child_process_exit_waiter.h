// One wait, with a time limit, for the first of many child processes to end.
// A single WaitForMultipleObjects watches at most 64 handles, and "--jobs"
// may ask for more compilers than that. Past that limit every child's job is
// tied to one I/O completion port, where the system posts a message whenever
// a process in one of those jobs ends, and the caller's one wait is on that
// port instead. A port costs one call per child to tie its job; a thread-pool
// wait per process (the other way past the limit) costs a registration and a
// removal, each of which wakes the pool's waiting thread, and a second thread
// between every end and the caller.
//
// The waiter only decides how soon the caller wakes: callers still check
// every process themselves after each wait. So a process whose job is not
// tied (a followed child, a tie the system refused, an end before the tie)
// costs at most one time limit of latency, never a missed exit; and the end
// of a grandchild, which posts to the port too, costs one extra look.
#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

#include "common/win_handle.h"

namespace quellmark {

class ProcessExitWaiter {
public:
    // mostProcesses: the largest number of processes ever waited on at once.
    explicit ProcessExitWaiter(size_t mostProcesses);

    // Ties a child's job to this waiter when it needs that, else does nothing.
    void watchJob(HANDLE job) const;

    // Returns when one of processes has ended (true) or timeoutMs has passed (false).
    bool waitForAny(const std::vector<HANDLE>& processes, DWORD timeoutMs);

private:
    UniqueHandle port_;  // only past the platform limit
};

}  // namespace quellmark
