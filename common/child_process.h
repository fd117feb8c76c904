// Starting other programs. Every child except the game the launcher starts
// for the player runs through ChildProcess: hidden, started suspended and put
// into a kill-on-close job object before it runs (so no grandchild escapes),
// standard input from the null device, standard output and error merged into
// one pipe that the parent drains with readAvailable. A child inherits its
// three standard handles and nothing else, so it never holds its own job (or a
// neighbour's) open: when our handle closes, or we die, the job ends.
// Waiting for children and collecting their output is child_process_set's.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/security_refusal.h"
#include "common/win_handle.h"

namespace quellmark {

using ArgumentList = std::vector<std::wstring>;
// A pair with an empty value removes the variable.
using EnvironmentChanges = std::vector<std::pair<std::wstring, std::wstring>>;

// The entries ("NAME=value") of this process's environment, in the system's order.
std::vector<std::wstring> environmentEntries();

// Quotes one argument so the Windows C runtime splits it back unchanged.
std::wstring quoteArgument(const std::wstring& argument);
std::wstring buildCommandLine(const ArgumentList& arguments);
// The inherited environment plus changes, as a sorted block; with
// dropGameVariables, inherited PSX_*, QUELLMARK_* and SDL_* variables are left out.
std::wstring buildEnvironmentBlock(const EnvironmentChanges& changes, bool dropGameVariables);

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    // arguments[0] is the full path of the program. An empty folder or
    // environment inherits the parent's.
    void start(const ArgumentList& arguments, const std::wstring& folder, const std::wstring& environment,
               bool captureOutput, DWORD extraFlags);
    // Everything that can be read from the output pipe now, without waiting.
    std::string readAvailable();
    // Ends the job (the process and everything it started) and waits for the process.
    void terminate();
    void closeHandles();

    HANDLE process() const { return process_.get(); }
    HANDLE output() const { return output_.get(); }
    HANDLE job() const { return job_.get(); }

private:
    UniqueHandle process_;
    UniqueHandle output_;
    UniqueHandle job_;
};

// A start the system refused: the message says what it means for the player
// (security software, app control, the folder's permissions, or "Cannot
// start <program> (error <code>)"). Made right after the refusal: whether
// the program can still be read is part of the verdict.
class StartRefused : public std::runtime_error {
public:
    StartRefused(const std::wstring& program, DWORD code);
    DWORD code() const { return code_; }
    StartRefusal kind() const { return kind_; }

private:
    StartRefused(const std::wstring& program, DWORD code, bool programGone);
    DWORD code_;
    StartRefusal kind_;
};

// The three standard handles a child gets, and nothing else of ours.
struct StandardHandles {
    HANDLE input;
    HANDLE output;
    HANDLE error;
    bool hidden;  // start its window hidden (STARTF_USESHOWWINDOW with SW_HIDE)
};
// CreateProcessW with only these handles inherited (they are made inheritable
// for it), created inside the job when one is given. Fails with StartRefused.
// The caller owns both handles of the result.
PROCESS_INFORMATION createProcessWithHandles(const std::wstring& program, std::wstring commandLine, DWORD flags,
                                             const std::wstring& environment, const std::wstring& folder,
                                             const StandardHandles& handles, HANDLE job = nullptr);
// One CreateProcessW, its child born in job when that is not null: 0 when
// it started, else the system's error code.
using StartAttempt = std::function<DWORD(HANDLE job, PROCESS_INFORMATION& info)>;
// Makes attempts until one starts. Only a refusal that another try can
// overcome is tried again: Wine's occasional error 1359 (ERROR_INTERNAL_ERROR)
// and a job list the system refuses; the later tries go without the job
// list. Fails with StartRefused.
PROCESS_INFORMATION startRetryingRefusals(const std::wstring& program, HANDLE job, const StartAttempt& attempt);
// The null device, not inheritable.
UniqueHandle openNullDevice(DWORD access);

// Drains a pipe without blocking; shared by everyone who reads a child's output.
std::string readPipeAvailable(HANDLE pipe);
// A finished process's exit code; 1 when there is no process or the code cannot be read.
DWORD processExitCode(HANDLE process);

// The console flag a child is started with. A parent with a console (the
// builder always has one: a terminal's, or the hidden one the launcher gives
// it) lets its children share it; each would otherwise get a console host
// process of its own. A parent without one (the launcher) keeps the
// children's consoles windowless.
DWORD consoleFlagsFor(bool parentHasConsole);
bool thisProcessHasConsole();

}  // namespace quellmark
