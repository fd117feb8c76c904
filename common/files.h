// Whole-file reading and atomic replacement. Every file that one program
// writes for another program, or for a later run, goes through
// writeFileAtomic: it is written to "<name>.tmp" beside the target and moved
// over it, so a reader sees either the old or the new file, never half of one.
#pragma once

#include <filesystem>
#include <string>

#include "common/file_identity.h"
#include "common/file_patience.h"

namespace quellmark {

std::string readFileBytes(const std::filesystem::path& path);
// The move into place waits for another program's brief hold on the target
// (briefFileWait unless told otherwise); a hold past that fails with
// "Cannot replace <path>: <path> is held by ...".
void writeFileAtomic(const std::filesystem::path& path, const std::string& bytes);
void writeFileAtomic(const std::filesystem::path& path, const std::string& bytes, const FilePatience& patience);

}  // namespace quellmark
