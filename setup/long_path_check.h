// Whether an installation folder is shallow enough for the files that go
// below it. While Windows' long-path switch ("LongPathsEnabled") is off,
// which is its default, no program can open a path of 260 characters or
// more (MAX_PATH counts the ending null), nor create a folder of 248 or
// more; a folder that is too deep would let setup start and the build fail
// part-way with "Cannot write ...". With the switch on, our programs are
// long-path aware (their manifests say so) and no limit applies.
//
// The deepest path is a fact of the kit the installer carries: the
// installer is made with the longest relative path among the files it
// places and the files the kit's recipe has the build write, and hands it
// to "QuellmarkDiscImport.exe --check-folder <folder> <deepest path>".
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace quellmark::setup {

// The longest paths, in characters, that Windows allows without long paths.
inline constexpr std::size_t longestFilePath = 259;
inline constexpr std::size_t longestFolderPath = 247;

// Empty when every path below the folder fits, else the reason and the
// limit, for the player. deepestRelativePath is a file below the folder;
// empty, only the folder itself is checked.
std::string longPathProblem(const std::filesystem::path& folder, const std::filesystem::path& deepestRelativePath,
                            bool longPathsEnabled);

// Windows' long-path switch; off when it is missing or cannot be read.
bool longPathsEnabled();

}  // namespace quellmark::setup
