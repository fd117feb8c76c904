// Moving, replacing, copying and removing our own files on a PC where other
// programs look at every new file. Antivirus scanners, the search indexer,
// cloud sync and backup tools open a file the moment it is written and hold
// it for a while, sharing reading but not deleting; a move, replace or
// delete of that file then fails with a sharing violation, a lock violation
// or access denied until they let go. Every such operation on a file we
// wrote goes through here: it is tried again, with a growing pause, for a
// bounded time, and a file that stays held fails with a message that names
// it and, where Windows can tell, the program that holds it.
#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "common/file_patience.h"
#include "common/held_file_wording.h"

namespace quellmark {

// files: those of one operation, the file it replaces, removes or writes
// first, then its sources (a move's source).
//
// Whether error, from that operation, is another program's hold on one of
// its files: a sharing or lock violation, or an access denied that comes
// from another program's open handle (a file deleted while open; a target
// that a reader sharing deletion keeps from being replaced). The files are
// asked which one refuses, the sources first, then the target. Access
// denied by anything else (permissions, a read-only, hidden or system
// target, a folder in its place) is no hold, and no wait changes it. The
// one test of "held" for every caller.
bool heldByAnother(const std::vector<std::filesystem::path>& files, DWORD error);

// Runs attempt (a Win32 call: 0 when it worked, else its error code) until
// it works, fails for another reason, or file stays held past the limit.
// Returns the last error, 0 on success.
DWORD retryWhileHeld(const std::filesystem::path& file, const std::function<DWORD()>& attempt,
                     const FilePatience& patience);

// The programs that have file open, as their executable names ("OneDrive.exe"),
// from the Restart Manager; empty where Windows cannot tell.
std::vector<std::wstring> programsHolding(const std::filesystem::path& file);
// "<file> is held by OneDrive.exe", or "... by another program" when Windows
// cannot tell which, with what the player can do. Of several candidates (a
// move's target and source, in that order) it names the one whose hold
// refuses the operation now, the source before the target.
std::string heldFileMessage(const std::vector<std::filesystem::path>& candidates);
// Whether some process runs the program at this path now.
bool programIsRunning(const std::filesystem::path& program);

// MoveFileExW with flags (MOVEFILE_REPLACE_EXISTING and so on), tried again
// while either file is held. Returns 0 or the last error.
DWORD moveFileWaiting(const std::filesystem::path& from, const std::filesystem::path& to, DWORD flags,
                      const FilePatience& patience);
// Copies through the platform (an existing destination is overwritten in
// place, so a leftover that another program holds open for writing is
// still replaced). Fails with "Cannot copy <from> to <to>: " and the cause
// (the holder, or the system's text).
void copyFileReplacing(const std::filesystem::path& from, const std::filesystem::path& to,
                       const FilePatience& patience);
// Removes a file; a missing one is fine. Returns 0 or the last error.
DWORD removeFileWaiting(const std::filesystem::path& file, const FilePatience& patience);
// What a folder removal left: nothing (no error), or the first entry that
// stayed and the error that kept it: Windows' code (system category), or
// the library's own when a folder could not be listed (generic category).
struct TreeRemoval {
    std::filesystem::path stayed;
    std::error_code error;
};
// Removes a folder and everything below it (links go, never what they point
// to; a file in the folder's place goes alone), waiting for held files
// within one bound for the whole tree. Never fails: what stays is for the
// caller to judge (a scratch folder's leftovers are overwritten later).
TreeRemoval removeTreeWaiting(const std::filesystem::path& folder, const FilePatience& patience);

// "<what>: <file> is held by ..." when error is another program's hold on
// one of the files; otherwise what alone (the caller's message stands).
std::string fileFailureMessage(const std::string& what, const std::vector<std::filesystem::path>& files, DWORD error);
// "<what>: " and the system's own text of error ("Access is denied (error
// 5)"), followed by the held-file message when another program holds one of
// the files. A generic (C library) code gets its own text, never Windows'.
std::string fileErrorMessage(const std::string& what, const std::vector<std::filesystem::path>& files, DWORD error);
std::string fileErrorMessage(const std::string& what, const std::vector<std::filesystem::path>& files,
                             std::error_code error);
// A Windows error code with its category.
std::error_code windowsError(DWORD code);
// The system's text of a Windows code ("Access is denied (error 5)"), or a
// generic code's own message.
std::string errorText(std::error_code error);

}  // namespace quellmark
