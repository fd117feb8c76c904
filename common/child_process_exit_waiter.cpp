#include "common/child_process_exit_waiter.h"

namespace quellmark {
namespace {

void CALLBACK signalExit(void* anyExited, BOOLEAN /*timedOut*/) { SetEvent(static_cast<HANDLE>(anyExited)); }

}  // namespace

ProcessExitWaiter::Watch::Watch(HANDLE process, HANDLE anyExited) {
    if (!RegisterWaitForSingleObject(&wait_, process, signalExit, anyExited, INFINITE,
                                     WT_EXECUTEONLYONCE | WT_EXECUTEINWAITTHREAD)) {
        wait_ = nullptr;
    }
}

ProcessExitWaiter::Watch::~Watch() {
    // INVALID_HANDLE_VALUE: return only once a running callback has finished,
    // so the event and the process handle are never touched afterwards.
    if (wait_ != nullptr) UnregisterWaitEx(wait_, INVALID_HANDLE_VALUE);
}

ProcessExitWaiter::ProcessExitWaiter(size_t mostProcesses) {
    if (mostProcesses > MAXIMUM_WAIT_OBJECTS) anyExited_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
}

std::unique_ptr<ProcessExitWaiter::Watch> ProcessExitWaiter::watch(HANDLE process) const {
    if (!anyExited_) return nullptr;
    return std::make_unique<Watch>(process, anyExited_.get());
}

bool ProcessExitWaiter::waitForAny(const std::vector<HANDLE>& processes, DWORD timeoutMs) {
    if (anyExited_) {
        const bool signalled = WaitForSingleObject(anyExited_.get(), timeoutMs) == WAIT_OBJECT_0;
        // Reset before the caller looks at the processes: an exit after this
        // point either shows in that look or sets the event for the next wait.
        ResetEvent(anyExited_.get());
        return signalled;
    }
    if (processes.empty() || processes.size() > MAXIMUM_WAIT_OBJECTS) {
        Sleep(timeoutMs);
        return false;
    }
    const DWORD result =
        WaitForMultipleObjects(static_cast<DWORD>(processes.size()), processes.data(), FALSE, timeoutMs);
    return result < WAIT_OBJECT_0 + processes.size();
}

}  // namespace quellmark
