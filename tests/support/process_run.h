// Running one of our programs from a test the way the launcher runs the
// builder: through ChildProcess, its output read from the pipe until it
// ends. Also the check that a process recorded in a trace is gone.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "common/child_process.h"

namespace quellmark::testing {

struct ProcessResult {
    DWORD exitCode = 1;
    std::string output;  // the raw bytes from the pipe, CR LF included
    bool timedOut = false;
};

// Starts arguments[0] with the inherited environment plus changes (nothing
// dropped, so a test can hand PSX_ variables to the program under test),
// waits up to timeoutMs and ends it if it runs longer. onOutput sees each
// piece of output as it arrives.
ProcessResult runCaptured(const ArgumentList& arguments, const EnvironmentChanges& changes = {},
                          const std::wstring& folder = L"", DWORD timeoutMs = 120000,
                          const std::function<void(const std::string&)>& onOutput = {});

// Whether a process with this id still runs (after waiting up to waitMs for it to end).
bool processIsRunning(uint32_t pid, DWORD waitMs = 0);

// The id child_helper printed for the grandchild it started ("grandchild <pid>"); 0 when none.
DWORD grandchildPid(const std::string& output);

}  // namespace quellmark::testing
