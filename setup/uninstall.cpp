#include "setup/uninstall.h"

#include <windows.h>

#include "common/files.h"
#include "common/held_files.h"
#include "common/installation_layout.h"
#include "common/shared_files.h"
#include "common/text.h"
#include "setup/disc_import.h"
#include "setup/import_log.h"
#include "setup/installed_files.h"
#include "setup/payload_placement.h"

namespace quellmark::setup {
namespace {

namespace fs = std::filesystem;

bool sameBytes(const fs::path& a, const fs::path& b) {
    try {
        return readFileBytes(a) == readFileBytes(b);
    } catch (const std::exception&) {
        return false;
    }
}

// Whether the folder holds anything but our list and the uninstaller that runs.
bool holdsOthersFiles(const fs::path& folder) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::wstring name = it->path().filename().wstring();
        if (!samePath(name, installedFilesListName) && !samePath(name, uninstallerName)) return true;
    }
    return false;
}

}  // namespace

void uninstall(const fs::path& installation, const FilePatience& patience,
               const std::function<void(const std::string&)>& report) {
    const auto remove = [&](const fs::path& file) {
        const DWORD error = removeFileWaiting(file, patience);
        if (error != 0) report(fileErrorMessage("Cannot remove " + pathToUtf8(file), {file}, error));
    };
    const fs::path listPath = installedFilesListPath(installation);
    if (const std::optional<std::vector<std::wstring>> listedFiles = readPathList(listPath)) {
        // The key layout setup copied from the kit's default, unchanged, is
        // setup's; one the player changed is theirs and stays.
        if (sameBytes(keyBindingsPath(gameFolderOf(installation)), defaultKeyLayoutPath(installation)))
            remove(keyBindingsPath(gameFolderOf(installation)));
        for (const std::wstring& file : *listedFiles) {
            if (std::string problem = removeListedFile(installation, file, patience); !problem.empty()) report(problem);
        }
        // What the builds made, in a folder that is ours.
        const fs::path game = gameFolderOf(installation);
        remove(gameExecutablePath(game));
        remove(buildStampPath(game));
        for (const fs::path& folder : {kernelCacheRoot(game), installation / L"work"}) {
            const TreeRemoval left = removeTreeWaiting(folder, patience);
            if (left.error)
                report(fileErrorMessage("Cannot remove " + pathToUtf8(left.stayed), {left.stayed}, left.error));
        }
    }
    // Setup's own files, and what a stopped import or setup left.
    for (const fs::path& file :
         {installation / setupCopyName, installation / (std::wstring(setupCopyName) + L".tmp"),
          installation / importLogName, temporaryImagePath(installation), fs::path(cueSheetPath(installation).wstring() + L".tmp"),
          fs::path(listPath.wstring() + L".new"), fs::path(listPath.wstring() + L".tmp")}) {
        remove(file);
    }
    // The settings files stay (the finish page says where); empty folders go.
    for (const fs::path& folder : {discImagePath(installation).parent_path(), gameFolderOf(installation) / L"mods",
                                   gameFolderOf(installation)}) {
        RemoveDirectoryW(folder.c_str());
    }
    // A folder kept for the player's settings stays ours: an empty list marks it.
    if (holdsOthersFiles(installation)) {
        writePathList(listPath, {}, patience);
        return;
    }
    remove(listPath);
}

void removeMadeFolders(const fs::path& installation, const fs::path& madeFolder) {
    RemoveDirectoryW(installation.c_str());
    if (madeFolder.empty() || GetFileAttributesW(installation.c_str()) != INVALID_FILE_ATTRIBUTES) return;
    const std::wstring made = madeFolder.wstring();
    const std::wstring inside = installation.wstring();
    // Only folders at or above the installation and at or below the one setup made.
    if (inside.size() < made.size() || !samePath(inside.substr(0, made.size()), made) ||
        (inside.size() > made.size() && inside[made.size()] != L'\\'))
        return;
    for (fs::path folder = installation.parent_path(); folder.wstring().size() >= made.size() && folder != folder.parent_path();
         folder = folder.parent_path()) {
        if (!RemoveDirectoryW(folder.c_str())) break;
    }
}

}  // namespace quellmark::setup
