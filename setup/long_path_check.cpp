#include "setup/long_path_check.h"

#include <windows.h>

#include "common/text.h"

namespace quellmark::setup {
namespace {

std::string tooDeep(const std::filesystem::path& folder, const char* what, std::size_t length, std::size_t limit) {
    return "The folder " + pathToUtf8(folder) + " is too deep: " + what + " below it would have paths of " +
           std::to_string(length) + " characters, and Windows allows " + std::to_string(limit) +
           " while long paths are turned off. Choose a shorter folder, such as C:\\Games\\Quellmark Vantorel, or "
           "turn on long paths in Windows.";
}

}  // namespace

std::string longPathProblem(const std::filesystem::path& folder, const std::filesystem::path& deepestPath,
                            bool longPathsEnabled) {
    if (longPathsEnabled) return {};
    // Always counted below the folder, whatever root the text was given with.
    const std::filesystem::path deepestRelativePath = deepestPath.relative_path();
    const std::filesystem::path deepestFolder =
        deepestRelativePath.empty() ? folder : (folder / deepestRelativePath).parent_path();
    const std::size_t folderLength = deepestFolder.native().size();
    if (folderLength > longestFolderPath) return tooDeep(folder, "folders", folderLength, longestFolderPath);
    if (deepestRelativePath.empty()) return {};
    const std::size_t fileLength = (folder / deepestRelativePath).native().size();
    if (fileLength > longestFilePath) return tooDeep(folder, "files", fileLength, longestFilePath);
    return {};
}

bool longPathsEnabled() {
    DWORD value = 0;
    DWORD size = sizeof value;
    const LSTATUS status = RegGetValueW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\FileSystem",
                                        L"LongPathsEnabled", RRF_RT_REG_DWORD, nullptr, &value, &size);
    return status == ERROR_SUCCESS && value != 0;
}

}  // namespace quellmark::setup
