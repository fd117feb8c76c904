// Whether setup may install into a folder: it can be created and written,
// and the build tools can open files below it by one of its names (the
// builder's own rule, so the folder page refuses what a build would refuse
// later, with the builder's words). The installer asks this through
// "QuellmarkDiscImport.exe --check-folder <folder>" before it writes anything.
#pragma once

#include <filesystem>
#include <string>

namespace quellmark::setup {

// Empty when the folder can be used, else the reason, for the player. The
// folders the check had to create are removed again either way: the player
// may still choose another folder.
std::string folderProblem(const std::filesystem::path& folder);

}  // namespace quellmark::setup
