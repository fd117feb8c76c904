// What the uninstaller removes: what setup installed, as it listed it (the
// disc image and its sheet only when the import placed them), the key
// layout setup copied from the kit's default while it is unchanged, what
// the builds made below a folder that is ours, and what a stopped import or
// setup left. The player's settings, saves and every file setup did not
// install stay. Without the list this is no folder of ours: nothing below
// it is removed but setup's own files by name.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "common/file_patience.h"

namespace quellmark::setup {

// Removes all that but the uninstaller itself (which is running), and the
// folders it leaves empty. A folder kept for the player's settings keeps an
// empty list of installed files, so it stays ours and a new installation
// there uses them again. report gets a line for each file that stays.
void uninstall(const std::filesystem::path& installation, const FilePatience& patience,
               const std::function<void(const std::string&)>& report);

// Once the uninstaller is gone too: the installation folder while empty,
// then the folders setup made for it (madeFolder and those between), each
// only while empty. madeFolder must contain the installation.
void removeMadeFolders(const std::filesystem::path& installation, const std::filesystem::path& madeFolder);

}  // namespace quellmark::setup
