/*
 * The count given to the constructor settles how every later wait works: port_ is created only
 * above MAXIMUM_WAIT_OBJECTS, and both watchJob and waitForAny branch on whether it is set.
 */
#include "common/child_process_exit_waiter.h"

namespace quellmark {

ProcessExitWaiter::ProcessExitWaiter(size_t mostProcesses) {
    if (mostProcesses > MAXIMUM_WAIT_OBJECTS) port_.reset(CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1));
}

void ProcessExitWaiter::watchJob(HANDLE job) const {
    if (!port_ || job == nullptr) return;
    JOBOBJECT_ASSOCIATE_COMPLETION_PORT tie{};
    tie.CompletionPort = port_.get();
    SetInformationJobObject(job, JobObjectAssociateCompletionPortInformation, &tie, sizeof tie);
}

bool ProcessExitWaiter::waitForAny(const std::vector<HANDLE>& processes, DWORD timeoutMs) {
    if (port_) {
        // Fixed once, so skipped messages don't restart the limit: with timeoutMs 500, one skipped
        // after 200 ms leaves 300.
        const ULONGLONG deadline = GetTickCount64() + timeoutMs;
        for (;;) {
            const ULONGLONG now = GetTickCount64();
            DWORD message = 0;
            ULONG_PTR key = 0;
            OVERLAPPED* detail = nullptr;
            const DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
            if (!GetQueuedCompletionStatus(port_.get(), &message, &key, &detail, left)) return false;
            // Other messages (a process joined, a job emptied) say nothing new.
            if (message == JOB_OBJECT_MSG_EXIT_PROCESS || message == JOB_OBJECT_MSG_ABNORMAL_EXIT_PROCESS) return true;
        }
    }
    // Sleeping keeps the caller's loop from spinning when the direct wait can't take this list.
    if (processes.empty() || processes.size() > MAXIMUM_WAIT_OBJECTS) {
        Sleep(timeoutMs);
        return false;
    }
    const DWORD result =
        WaitForMultipleObjects(static_cast<DWORD>(processes.size()), processes.data(), FALSE, timeoutMs);
    // With three processes, results 0 to 2 mean an end; WAIT_TIMEOUT (258) and WAIT_FAILED lie
    // above.
    return result < WAIT_OBJECT_0 + processes.size();
}

}  // namespace quellmark
