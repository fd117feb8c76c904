#include "common/child_process_set.h"

#include <stdexcept>

namespace quellmark {

struct ProcessSet::Child {
    uint64_t tag = 0;
    std::unique_ptr<ChildProcess> owned;  // none for a followed child
    HANDLE process = nullptr;
    HANDLE output = nullptr;
    std::string collected;
    // Declared after owned: unregistered before the process handle closes.
    std::unique_ptr<ProcessExitWaiter::Watch> watch;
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
    child->watch = waiter_.watch(child->process);
    children_.push_back(std::move(child));
}

void ProcessSet::follow(uint64_t tag, HANDLE process, HANDLE output) {
    auto child = std::make_unique<Child>();
    child->tag = tag;
    child->process = process;
    child->output = output;
    if (process != nullptr) child->watch = waiter_.watch(process);
    children_.push_back(std::move(child));
}

std::vector<FinishedChild> ProcessSet::wait(DWORD timeoutMs) {
    processes_.clear();
    for (const auto& child : children_) processes_.push_back(child->process);
    waiter_.waitForAny(processes_, timeoutMs);

    std::vector<FinishedChild> finished;
    for (auto child = children_.begin(); child != children_.end();) {
        (*child)->collected += readPipeAvailable((*child)->output);
        if (WaitForSingleObject((*child)->process, 0) == WAIT_TIMEOUT) {
            ++child;
            continue;
        }
        finished.push_back(finish(child));
        child = children_.erase(child);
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
