#include "common/child_process_set.h"

#include <algorithm>
#include <stdexcept>

namespace quellmark {

struct ProcessSet::Child {
    uint64_t tag = 0;
    std::unique_ptr<ChildProcess> owned;  // none for a followed child
    HANDLE process = nullptr;
    HANDLE output = nullptr;
    std::string collected;
};

ProcessSet::ProcessSet(size_t mostChildren) : waiter_(mostChildren) {}

ProcessSet::~ProcessSet() = default;

void ProcessSet::start(uint64_t tag, const ArgumentList& arguments, const std::wstring& folder,
                       const std::wstring& environment, DWORD extraFlags) {
    auto child = std::make_unique<Child>();
    child->tag = tag;
    child->owned = std::make_unique<ChildProcess>();
    child->owned->start(arguments, folder, environment, true, extraFlags);
    child->process = child->owned->process();
    child->output = child->owned->output();
    waiter_.watchJob(child->owned->job());
    children_.push_back(std::move(child));
}

void ProcessSet::follow(uint64_t tag, HANDLE process, HANDLE output) {
    auto child = std::make_unique<Child>();
    child->tag = tag;
    child->process = process;
    child->output = output;
    children_.push_back(std::move(child));
}

std::vector<size_t> signalledHandles(const std::vector<HANDLE>& handles) {
    std::vector<size_t> signalled;
    for (size_t from = 0; from < handles.size();) {
        const size_t count = std::min<size_t>(handles.size() - from, MAXIMUM_WAIT_OBJECTS);
        const DWORD result = WaitForMultipleObjects(static_cast<DWORD>(count), handles.data() + from, FALSE, 0);
        if (result < WAIT_OBJECT_0 + count) {
            // The lowest signalled one; look again past it.
            signalled.push_back(from + (result - WAIT_OBJECT_0));
            from += result - WAIT_OBJECT_0 + 1;
        } else if (result == WAIT_TIMEOUT) {
            from += count;
        } else {
            // A handle the wait refuses: ask each of this group alone.
            for (size_t i = from; i < from + count; ++i) {
                if (WaitForSingleObject(handles[i], 0) != WAIT_TIMEOUT) signalled.push_back(i);
            }
            from += count;
        }
    }
    return signalled;
}

namespace {

// A pipe holds a few KiB: a drain that took that much from one pipe may have
// found its child waiting for room, so the pipes are looked at again at once.
constexpr size_t fullPipeBytes = 4096;
// While output trickles in, the pipes are looked at this often within a pass,
// so that no child fills its pipe while the pass waits.
constexpr DWORD trickleLookMs = 10;

}  // namespace

std::vector<FinishedChild> ProcessSet::wait(DWORD timeoutMs) {
    processes_.clear();
    for (const auto& child : children_) processes_.push_back(child->process);
    // The pass lasts until a child ends or timeoutMs has passed, whatever the
    // children print; its end drains every pipe, and so does each look in
    // between that the flow of output asks for.
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        const auto left = static_cast<DWORD>(now < deadline ? deadline - now : 0);
        const DWORD look = largestPiece_ >= fullPipeBytes ? 0
                           : largestPiece_ > 0            ? std::min(left, trickleLookMs)
                                                          : left;
        const bool woken = waiter_.waitForAny(processes_, look);
        largestPiece_ = 0;
        for (const auto& child : children_) {
            const std::string piece = readPipeAvailable(child->output);
            largestPiece_ = std::max(largestPiece_, piece.size());
            child->collected += piece;
        }
        if (woken || GetTickCount64() >= deadline) break;
    }
    // Children ended since the wait returned are found too: an end the
    // waiter did not hear of costs one pass interval, never a missed end.
    const std::vector<size_t> ended = signalledHandles(processes_);
    std::vector<FinishedChild> finished;
    for (const size_t index : ended) finished.push_back(finish(children_.begin() + static_cast<ptrdiff_t>(index)));
    for (auto index = ended.rbegin(); index != ended.rend(); ++index) {
        children_.erase(children_.begin() + static_cast<ptrdiff_t>(*index));
    }
    return finished;
}

std::string ProcessSet::takeOutput(uint64_t tag) { return std::move((*find(tag))->collected); }

FinishedChild ProcessSet::stop(uint64_t tag) {
    const auto child = find(tag);
    if ((*child)->owned) (*child)->owned->terminate();
    FinishedChild stopped = finish(child);
    children_.erase(child);
    return stopped;
}

std::vector<std::unique_ptr<ProcessSet::Child>>::iterator ProcessSet::find(uint64_t tag) {
    for (auto child = children_.begin(); child != children_.end(); ++child) {
        if ((*child)->tag == tag) return child;
    }
    throw std::logic_error("No such child");
}

// Called once the child has ended: what it wrote just before is still in
// the pipe. Removing it from the set afterwards ends its job.
FinishedChild ProcessSet::finish(std::vector<std::unique_ptr<Child>>::iterator child) {
    Child& ended = **child;
    ended.collected += readPipeAvailable(ended.output);
    return {ended.tag, processExitCode(ended.process), std::move(ended.collected)};
}

FinishedChild runChild(const ArgumentList& arguments, const std::wstring& folder, const std::wstring& environment,
                       DWORD extraFlags, DWORD passMs) {
    ProcessSet set;
    set.start(0, arguments, folder, environment, extraFlags);
    for (;;) {
        std::vector<FinishedChild> finished = set.wait(passMs);
        if (!finished.empty()) return std::move(finished.front());
    }
}

}  // namespace quellmark
