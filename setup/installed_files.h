// "installed-files.txt" in the installation folder: every file setup wrote
// there, one path relative to the folder per line, in UTF-16LE (what the
// installer's script reads and writes natively). The installer writes the
// files it carries; the disc import adds the disc image and the sheet when it
// places them, but not a dump of the player's that it used where it lay. The
// uninstaller removes what the list names, an upgrade first removes what the
// old kit had, and a folder holding the list is an installation of ours.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quellmark::setup {

inline constexpr wchar_t installedFilesListName[] = L"installed-files.txt";

std::filesystem::path installedFilesListPath(const std::filesystem::path& installation);

// Adds the paths (relative to the installation) that the list lacks; the
// list is replaced atomically. Without a list (a folder that setup did not
// install, such as one the import is run into by hand) it does nothing.
void recordInstalledFiles(const std::filesystem::path& installation, const std::vector<std::wstring>& relativePaths);

}  // namespace quellmark::setup
