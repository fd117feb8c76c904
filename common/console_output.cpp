#include "common/console_output.h"

#include <atomic>

namespace quellmark {
namespace {

// The code page to put back, for the console control handler, which the
// system calls on a thread of its own and without any context of ours. A
// process has one console, so one value is all there is.
std::atomic<UINT> codePageToRestore{0};

// Puts the code page back and lets the next handler (the system's, which
// ends the process) run.
BOOL WINAPI restoreOnControl(DWORD) {
    if (const UINT codePage = codePageToRestore.load()) SetConsoleOutputCP(codePage);
    return FALSE;
}

}  // namespace

Utf8ConsoleOutput::Utf8ConsoleOutput() : previous_(GetConsoleOutputCP()) {
    if (previous_ == CP_UTF8) previous_ = 0;
    if (previous_ == 0) return;
    codePageToRestore.store(previous_);
    SetConsoleCtrlHandler(restoreOnControl, TRUE);
    SetConsoleOutputCP(CP_UTF8);
}

Utf8ConsoleOutput::~Utf8ConsoleOutput() {
    if (previous_ == 0) return;
    SetConsoleOutputCP(previous_);
    SetConsoleCtrlHandler(restoreOnControl, FALSE);
    codePageToRestore.store(0);
}

}  // namespace quellmark
