// Whether setup may install into a folder: it can be created and written,
// and the build tools can open files below it by one of its names (the
// builder's own rule, so the folder page refuses what a build would refuse
// later, with the builder's words). The installer asks this through
// "QuellmarkDiscImport.exe --check-folder <folder>" before it writes anything.
//
// The installation folder is ours alone: the uninstaller and the builds
// remove what we made there, so a folder that already holds anything else
// gets a folder of its own below it (the installer appends the product's
// name), and the folders of the system and of the account (a drive's root,
// the profile, the Windows and program-files folders) are refused outright.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quellmark::setup {

// Empty when the folder can be used, else the reason, for the player. The
// folders the check had to create are removed again either way: the player
// may still choose another folder.
std::string folderProblem(const std::filesystem::path& folder);

// A folder that is never an installation's own, and what to call it.
struct ReservedFolder {
    std::filesystem::path path;
    std::string what;       // "your profile folder", "the Windows folder", ...
    bool withEverythingBelow = false;
};
// This system's reserved folders (the drive roots are told by their form).
std::vector<ReservedFolder> systemReservedFolders();
// Empty, or why the folder is refused: a drive's root or one of reserved.
std::string reservedFolderProblem(const std::filesystem::path& folder, const std::vector<ReservedFolder>& reserved);

// True when the folder holds anything but an installation of ours (our
// list of installed files, or the launcher of an installation made before
// that list existed): the installer then installs in a folder below it.
bool holdsOtherFiles(const std::filesystem::path& folder);

}  // namespace quellmark::setup
