// Whether two names are one file, asked of the system. Below both
// common/files (whose callers compare a player's paths) and
// common/held_files (which recognises a running program by its file).
#pragma once

#include <filesystem>

namespace quellmark {

// True when both names open one file (asked of the system, so a short name,
// another case or a link counts); false when either cannot be opened.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace quellmark
