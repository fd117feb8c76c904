// How long an operation on one of our files waits for another program to let
// go of it. Antivirus scanners, the search indexer, cloud sync and backup
// tools open a file the moment it is written and hold it for a while; the
// operations in held_files.h try again for as long as this says. Kept apart
// from them and free of <windows.h>, for the headers that only pass it on.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>

namespace quellmark {

using FileWaitReport = std::function<void(const std::filesystem::path& file, std::chrono::milliseconds waited)>;

// The bound, and whom to tell when an operation had to wait (the builder's
// log; may be empty).
struct FilePatience {
    std::chrono::milliseconds limit;
    FileWaitReport onWaited;
};

// The launcher's window thread: a save waits as long as it ever did, for a
// reader's brief look; the window must not freeze for a scanner.
inline constexpr std::chrono::milliseconds briefFileWait{1000};
// The builder, the disc import and setup: an antivirus checks a new, unknown
// program before it lets anyone else have it, and its cloud look-up alone
// may take ten seconds (up to a minute where an administrator extended it);
// a large program takes a scanner seconds more. Thirty seconds outlasts the
// usual look; a program that holds a file longer (an editor, a stuck sync)
// is not letting go, and the player is told which file and, where Windows
// can tell, which program.
inline constexpr std::chrono::milliseconds scannerFileWait{30000};

}  // namespace quellmark
