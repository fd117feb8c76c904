#include "setup/payload_placement.h"

#include <windows.h>

#include <algorithm>
#include <stdexcept>

#include "common/files.h"
#include "common/held_files.h"
#include "common/installation_layout.h"
#include "common/shared_files.h"
#include "common/text.h"
#include "setup/installed_files.h"

namespace quellmark::setup {
namespace {

namespace fs = std::filesystem;

bool present(const fs::path& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool listed(const std::vector<std::wstring>& list, const std::wstring& path) {
    return std::any_of(list.begin(), list.end(), [&](const std::wstring& line) { return samePath(line, path); });
}

// The disc files a repair keeps listing: those the last list named, or for
// an installation made before setup listed its files, the copies setup
// placed there under its own names.
std::vector<std::wstring> discFilesToKeep(const fs::path& installation, const std::optional<std::vector<std::wstring>>& old) {
    std::vector<std::wstring> disc;
    if (old) {
        std::copy_if(old->begin(), old->end(), std::back_inserter(disc),
                     [](const std::wstring& line) { return staysInside(line) && isDiscFile(line); });
    } else if (present(installation / launcherExecutableName)) {
        for (const fs::path& file : {discImagePath(installation), cueSheetPath(installation)}) {
            if (present(file)) disc.push_back(file.lexically_relative(installation).wstring());
        }
    }
    return disc;
}

void placeWaiting(const fs::path& from, const fs::path& to, const FilePatience& patience) {
    const DWORD error =
        moveFileWaiting(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH, patience);
    if (error != 0) throw std::runtime_error(fileErrorMessage("Cannot write " + pathToUtf8(to), {to, from}, error));
}

}  // namespace

fs::path makeInstallationFolder(const fs::path& installation) {
    fs::path outermost;
    for (fs::path at = installation; !present(at) && at != at.parent_path(); at = at.parent_path()) outermost = at;
    std::error_code error;
    fs::create_directories(installation, error);
    if (!present(installation)) throw std::runtime_error("Cannot write in the folder " + pathToUtf8(installation) + ".");
    return outermost;
}

void placePayload(const fs::path& staging, const fs::path& installation, const fs::path& setupProgram,
                  const FilePatience& patience, const std::function<void(const std::string&)>& report) {
    const std::optional<std::vector<std::wstring>> carried = readPathList(staging / payloadListName);
    if (!carried) throw std::runtime_error("Setup's files were not unpacked into " + pathToUtf8(staging) + ".");
    const fs::path listPath = installedFilesListPath(installation);
    const std::optional<std::vector<std::wstring>> old = readPathList(listPath);

    std::vector<std::wstring> placed = discFilesToKeep(installation, old);
    placed.insert(placed.end(), carried->begin(), carried->end());
    // Listed before they are written: a setup stopped half-way leaves
    // nothing of its own that the uninstaller would not find.
    std::vector<std::wstring> both = placed;
    for (const std::wstring& line : old.value_or(std::vector<std::wstring>{}))
        if (!listed(both, line)) both.push_back(line);
    writePathList(listPath, both, patience);

    for (const std::wstring& file : *carried) {
        if (!staysInside(file)) throw std::runtime_error("Setup's list of files names " + wideToUtf8(file) + ".");
        const fs::path target = installation / file;
        std::error_code ignored;
        fs::create_directories(target.parent_path(), ignored);
        placeWaiting(staging / file, target, patience);
    }
    // What the last setup installed and this one does not carry (an older
    // kit's tool): it goes, with the folders it leaves empty.
    for (const std::wstring& line : old.value_or(std::vector<std::wstring>{})) {
        if (listed(placed, line) || isDiscFile(line)) continue;
        if (std::string problem = removeListedFile(installation, line, patience); !problem.empty()) report(problem);
    }
    writePathList(listPath, placed, patience);

    std::error_code ignored;
    fs::create_directories(discImagePath(installation).parent_path(), ignored);
    // The player's key layout starts as the kit's default; setup copies it
    // once and never over the player's.
    const fs::path keyLayout = keyBindingsPath(gameFolderOf(installation));
    if (!present(keyLayout) && present(defaultKeyLayoutPath(installation))) {
        fs::create_directories(keyLayout.parent_path(), ignored);
        copyFileReplacing(defaultKeyLayoutPath(installation), keyLayout, patience);
    }
    // Modify and Repair in the apps list run this setup again, so it keeps a
    // copy (unless this is that copy).
    const fs::path setupCopy = installation / setupCopyName;
    if (!setupProgram.empty() && !sameFile(setupProgram, setupCopy)) {
        const fs::path partial = setupCopy.wstring() + L".tmp";
        try {
            copyFileReplacing(setupProgram, partial, patience);
            placeWaiting(partial, setupCopy, patience);
        } catch (const std::exception&) {
            // A disk without room for a second copy beside the old one (a
            // repair needs room only for what is missing): written over it.
            removeFileWaiting(partial, patience);
            copyFileReplacing(setupProgram, setupCopy, patience);
        }
    }
    const TreeRemoval left = removeTreeWaiting(staging, patience);
    if (left.error) report(fileErrorMessage("Cannot remove " + pathToUtf8(left.stayed), {left.stayed}, left.error));
}

}  // namespace quellmark::setup
