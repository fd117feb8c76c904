// The words by which a held file is known again: in the player's message
// (held_files.h makes it) and in the build log's line for a wait, which the
// builder writes and the launcher's support report counts. Free of
// <windows.h>, for the headers that only pass the wording on.
#pragma once

#include <string>

namespace quellmark {

inline constexpr char heldFilePhrase[] = "held by ";  // then the program, or "another program"

// The build log's line for a wait on a file another program held.
std::string heldFileWaitLine(const std::string& pathUtf8, long long waitedMs);
bool isHeldFileWaitLine(const std::string& line);

}  // namespace quellmark
