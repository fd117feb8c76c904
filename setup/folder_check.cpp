#include "setup/folder_check.h"

#include <windows.h>

#include <stdexcept>
#include <vector>

#include "common/text.h"
#include "common/tool_path.h"
#include "common/win_handle.h"

namespace quellmark::setup {

namespace {

namespace fs = std::filesystem;

// Creates the folder and its missing parents; returns those it created,
// deepest last. Throws with the player's message when one cannot be made.
std::vector<fs::path> createMissing(const fs::path& folder) {
    std::vector<fs::path> missing;
    for (fs::path at = folder; !at.empty() && GetFileAttributesW(at.c_str()) == INVALID_FILE_ATTRIBUTES;
         at = at.parent_path()) {
        missing.insert(missing.begin(), at);
        if (at == at.parent_path()) break;
    }
    std::vector<fs::path> created;
    for (const fs::path& at : missing) {
        if (!CreateDirectoryW(at.c_str(), nullptr)) {
            for (auto it = created.rbegin(); it != created.rend(); ++it) RemoveDirectoryW(it->c_str());
            throw std::runtime_error("Cannot create the folder " + pathToUtf8(folder) + ". Choose another folder.");
        }
        created.push_back(at);
    }
    return created;
}

bool canWriteIn(const fs::path& folder) {
    const fs::path probe = folder / L"setup-write-check.tmp";
    const UniqueHandle file(CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    return static_cast<bool>(file);
}

}  // namespace

std::string folderProblem(const fs::path& folder) {
    if (!folder.is_absolute()) return "Choose a full folder path, such as C:\\Games\\Quellmark Vantorel.";
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return pathToUtf8(folder) + " is a file. Choose a folder.";
    std::vector<fs::path> created;
    try {
        created = createMissing(folder);
    } catch (const std::exception& error) {
        return error.what();
    }
    std::string problem;
    if (!canWriteIn(folder))
        problem = "Cannot write in the folder " + pathToUtf8(folder) + ". Choose a folder of your own, such as "
                  "C:\\Games\\Quellmark Vantorel.";
    else if (!toolSafeForm(folder))
        problem = unusableFolderMessage;
    for (auto it = created.rbegin(); it != created.rend(); ++it) RemoveDirectoryW(it->c_str());
    return problem;
}

}  // namespace quellmark::setup
