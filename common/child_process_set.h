// Children started and waited for together from one thread: the builder's
// compilers, each tool it runs, its first start of the game, and the
// launcher's builder. One pass waits on every child at once (any number of
// them: past the 64 handles one platform wait takes, ProcessExitWaiter
// watches them) and hands back each child that has ended with everything it
// wrote and its exit code. A pass lasts its whole interval unless a child
// ends, and drains every pipe when it ends; while output flows it also looks
// at the pipes within the interval, so no child stalls on a full pipe and a
// talkative child does not make the passes come faster. A child the set
// started is ended with its job as soon as it is handed back, so nothing it
// left running outlives it; destroying the set ends every child still running.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/child_process.h"
#include "common/child_process_exit_waiter.h"

namespace quellmark {

struct FinishedChild {
    uint64_t tag = 0;
    DWORD exitCode = 1;  // 1 when it cannot be read
    std::string output;  // standard output and error, as written
};

class ProcessSet {
public:
    // mostChildren: the most children that will ever run at once.
    explicit ProcessSet(size_t mostChildren = 1);
    ProcessSet(const ProcessSet&) = delete;
    ProcessSet& operator=(const ProcessSet&) = delete;
    ~ProcessSet();

    // Starts a child with its output captured (ChildProcess::start); tag is
    // the caller's name for it. Start failures throw, the set unchanged.
    void start(uint64_t tag, const ArgumentList& arguments, const std::wstring& folder, const std::wstring& environment,
               DWORD extraFlags);
    // Watches a child that someone else owns (and ends): the handles must
    // stay open while it is in the set. Past 64 children, its end is found
    // by the next pass, not at once (the waiter knows no job of it).
    void follow(uint64_t tag, HANDLE process, HANDLE output);

    size_t size() const { return children_.size(); }

    // One pass: waits until a child ends or timeoutMs has passed, draining
    // every pipe at its end (and within it while output flows), and returns
    // the children that have ended, in start order.
    std::vector<FinishedChild> wait(DWORD timeoutMs);
    // What a running child has written since the last take.
    std::string takeOutput(uint64_t tag);
    // Ends a running child with its job and returns it with the rest of its output.
    FinishedChild stop(uint64_t tag);

private:
    struct Child;
    std::vector<std::unique_ptr<Child>>::iterator find(uint64_t tag);
    FinishedChild finish(std::vector<std::unique_ptr<Child>>::iterator child);

    ProcessExitWaiter waiter_;
    std::vector<std::unique_ptr<Child>> children_;  // in start order
    std::vector<HANDLE> processes_;                 // reused by every pass
    size_t largestPiece_ = 0;                       // the most one pipe gave at the last look
};

// The indexes of the handles that are signalled now, in order; a handle that
// cannot be waited on (none, or closed) counts as signalled. One call per 64
// handles and one per signalled handle.
std::vector<size_t> signalledHandles(const std::vector<HANDLE>& handles);

// Runs one child to its end, draining its pipe every passMs.
FinishedChild runChild(const ArgumentList& arguments, const std::wstring& folder, const std::wstring& environment,
                       DWORD extraFlags, DWORD passMs);

}  // namespace quellmark
