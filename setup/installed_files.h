// "installed-files.txt" in the installation folder: every file setup wrote
// there, one path relative to the folder per line, in UTF-16LE. Setup places
// the files it carries and lists them; the disc import adds the disc image
// and the sheet when it places them, but not a dump of the player's that it
// used where it lay. The uninstaller removes what the list names, a repair
// or an upgrade removes what the old kit had and the new one lacks, and a
// folder holding the list is an installation of ours. The same form serves
// the list of the files an installer carries (payload_placement.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/file_patience.h"

namespace quellmark::setup {

inline constexpr wchar_t installedFilesListName[] = L"installed-files.txt";

std::filesystem::path installedFilesListPath(const std::filesystem::path& installation);

// A list file's lines (a byte-order mark and blank lines skipped); nothing
// when the file is not there. Fails when it cannot be read.
std::optional<std::vector<std::wstring>> readPathList(const std::filesystem::path& list);
// Writes a list whole and atomically, waiting for a scanner's hold.
void writePathList(const std::filesystem::path& list, const std::vector<std::wstring>& relativePaths,
                   const FilePatience& patience);

// True when a line names a file below the installation folder: relative,
// without a drive and without "..", so that no list, however edited, makes
// setup remove a file elsewhere.
bool staysInside(const std::wstring& relativePath);
// True for the disc folder's files (the imported image and its sheet),
// which a repair keeps: they are the player's disc, not the kit.
bool isDiscFile(const std::wstring& relativePath);
// Paths compared as Windows compares names: without regard to case.
bool samePath(const std::wstring& a, const std::wstring& b);

// Adds the paths (relative to the installation) that the list lacks; the
// list is replaced atomically. Without a list (a folder that setup did not
// install, such as one the import is run into by hand) it does nothing.
void recordInstalledFiles(const std::filesystem::path& installation, const std::vector<std::wstring>& relativePaths);

// What the files the list names take on disk now, in KB (each file rounded
// down, as the apps list counts): room a repair need not find again, and the
// installation's size in the apps list.
std::uint64_t installedKilobytes(const std::filesystem::path& installation);

// Removes one listed file (a missing one is fine) and then its folders up to
// the installation, each while it is empty. Empty, or why the file stays.
std::string removeListedFile(const std::filesystem::path& installation, const std::wstring& relativePath,
                             const FilePatience& patience);

}  // namespace quellmark::setup
