// Placing the files an installer carries. The installer unpacks them into a
// staging folder of its own (its plug-ins folder) and the engine moves each
// file the carried list names over its old copy, waiting while a scanner
// holds either end: in one step on the same disk, copied over it from
// another, so that a repair on a nearly full disk needs room only for
// what is missing, as the folder check counts. A repair or an upgrade writes the whole kit again: files that
// the last setup listed and this one does not carry are removed (an older
// kit's tools), the disc the import placed stays, and nothing unlisted is
// touched. The list of installed files names every file placed so far at
// every moment, so an uninstall after a stopped setup still finds them.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/file_patience.h"

namespace quellmark::setup {

// The carried list, at the top of the staging folder.
inline constexpr wchar_t payloadListName[] = L"payload-files.txt";
// The copy of setup kept in the installation for Modify and Repair in the apps list.
inline constexpr wchar_t setupCopyName[] = L"QuellmarkSetup.exe";
inline constexpr wchar_t uninstallerName[] = L"Uninstall.exe";

// Makes the installation folder; returns the outermost folder it had to
// make (which the uninstaller removes once it is empty), or empty.
std::filesystem::path makeInstallationFolder(const std::filesystem::path& installation);

// Moves the staged files into place, lists them, removes what the last list
// named and this one lacks, copies the default key layout when the player
// has none and setupProgram (this setup) in as its kept copy, then removes
// the staging folder. report gets a line for each file that could not be
// removed (the rest of the work goes on). Fails with the player's message
// when a file cannot be placed.
void placePayload(const std::filesystem::path& staging, const std::filesystem::path& installation,
                  const std::filesystem::path& setupProgram,
                  const FilePatience& patience, const std::function<void(const std::string&)>& report);

}  // namespace quellmark::setup
