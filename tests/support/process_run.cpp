/*
 * Runs a child process to its end or to a deadline while gathering its output, and offers two
 * small checks on processes by id.
 */
#include "tests/support/process_run.h"

#include "common/win_handle.h"

namespace quellmark::testing {

ProcessResult runCaptured(const ArgumentList& arguments, const EnvironmentChanges& changes, const std::wstring& folder,
                          DWORD timeoutMs, const std::function<void(const std::string&)>& onOutput) {
    ProcessResult result;
    ChildProcess child;
    child.start(arguments, folder, changes.empty() ? L"" : buildEnvironmentBlock(changes, false), true, 0);
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    auto collect = [&] {
        const std::string piece = child.readAvailable();
        if (piece.empty()) return;
        result.output += piece;
        if (onOutput) onOutput(piece);
    };
    // Waits in 20 ms slices and empties the pipe between them; a child that filled the pipe would
    // otherwise block and never end.
    while (WaitForSingleObject(child.process(), 20) == WAIT_TIMEOUT) {
        collect();
        if (GetTickCount64() > deadline) {
            result.timedOut = true;
            break;
        }
    }
    // Picks up what was written between the last read and the end of the process.
    collect();
    if (!result.timedOut) GetExitCodeProcess(child.process(), &result.exitCode);
    return result;
}

bool processIsRunning(uint32_t pid, DWORD waitMs) {
    // An id that cannot be opened counts as not running.
    UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, pid));
    return process && WaitForSingleObject(process.get(), waitMs) == WAIT_TIMEOUT;
}

DWORD grandchildPid(const std::string& output) {
    const size_t at = output.find("grandchild ");
    return at == std::string::npos ? 0 : static_cast<DWORD>(std::stoul(output.substr(at + 11)));
}

}  // namespace quellmark::testing
