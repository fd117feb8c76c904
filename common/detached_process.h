// Starting a program that runs on its own: the game the launcher starts for
// the player. Unlike a ChildProcess it is in no job (it outlives the
// launcher, and the player ends it), its output goes into a log file rather
// than a pipe, and whoever started it looks now and then whether it has
// ended, never waiting for it.
#pragma once

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

#include "common/win_handle.h"

namespace quellmark {

// Starts program with its whole command line (the program first) in folder,
// with environment (a block; empty inherits) and flags (a priority class and
// the like); standard input is the null device, standard output and error go
// into outputLog, which is replaced. Returns the process handle. Fails with
// StartRefused when the system refuses the start, and with the standard
// runtime error when the log or the null device cannot be opened.
UniqueHandle startDetached(const std::filesystem::path& program, std::wstring commandLine, DWORD flags,
                           const std::wstring& environment, const std::filesystem::path& folder,
                           const std::filesystem::path& outputLog);

// Without waiting: nothing while the process runs; once it has ended, its
// exit code, or unreadable when the system cannot tell it.
std::optional<DWORD> exitCodeIfEnded(HANDLE process, DWORD unreadable);

}  // namespace quellmark
