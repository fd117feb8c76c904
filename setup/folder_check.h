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

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "setup/setup_exit.h"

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
std::string holdsOtherFilesMessage(const std::filesystem::path& folder);

// folderProblem, after the depth: a folder too deep to create would
// otherwise be refused only as one that cannot be created.
std::string installationFolderProblem(const std::filesystem::path& folder, const std::filesystem::path& deepest);

// Setup installs for the account it runs as. When that is not the account
// signed in (an administrator's elevation to another account), the folder
// page says so; empty otherwise, and wherever every account is the same one.
std::string otherAccountNote(const std::wstring& running, const std::wstring& signedIn);
// The note for this process and this session.
std::string otherAccountNote();

// What the folder page and a silent install ask before anything is written.
struct FolderRequest {
    std::filesystem::path folder;        // as the player or the script gave it
    std::filesystem::path deepest;       // the deepest path below it the kit and a build write
    std::filesystem::path registered;    // the installation the apps list names, or empty
    std::uint64_t payloadKilobytes = 0;  // what setup places
    std::uint64_t discKilobytes = 0;     // the disc image the import places
    std::uint64_t buildKilobytes = 0;    // what a build writes
};
// The answer: the folder to install into (a folder of our own below one
// that holds other files), or the exit code and the reason for the player.
struct FolderChoice {
    std::filesystem::path folder;
    SetupExit exit = SetupExit::Installed;
    std::string reason;
};
// The name of the folder of our own below a folder that holds other files.
inline constexpr wchar_t ownFolderName[] = L"Quellmark Vantorel";
// The folder as the system resolves it: "C:\Games\", "C:/Games" and
// "C:\Games\." are all C:\Games.
std::filesystem::path resolvedFolder(const std::filesystem::path& folder);
// Checks the folder (folderProblem, the depth, a folder of our own below one
// that holds other files), a second installation beside the registered one,
// and the room on its disk: a repair needs room only for what is missing.
// A repair whose own folder is refused is told the road out: uninstall,
// then install into another folder.
FolderChoice chooseFolder(const FolderRequest& request);
// The free bytes on the disk that would hold folder (asked of its nearest
// existing folder, so that a disk mounted below a drive's root counts).
std::uint64_t freeBytesFor(const std::filesystem::path& folder);

}  // namespace quellmark::setup
