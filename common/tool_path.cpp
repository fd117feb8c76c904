#include "common/tool_path.h"

#include <windows.h>

#include <vector>

#include "common/text.h"

namespace quellmark {

bool textFitsCodePage(const std::wstring& text, unsigned codePage) {
    // WC_NO_BEST_FIT_CHARS and the used-default flag are invalid with UTF-8,
    // and UTF-8 holds every character anyway.
    if (codePage == kUtf8CodePage) return true;
    BOOL usedDefault = FALSE;
    const int size =
        WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.c_str(), -1, nullptr, 0, nullptr, &usedDefault);
    return size > 0 && !usedDefault;
}

std::optional<std::filesystem::path> toolSafeForm(const std::filesystem::path& path) {
    const unsigned codePage = GetACP();
    if (textFitsCodePage(path.native(), codePage)) return path;
    constexpr DWORD capacity = 32768;
    std::vector<wchar_t> buffer(capacity, L'\0');
    const DWORD length = GetShortPathNameW(path.c_str(), buffer.data(), capacity);
    if (length >= 1 && length <= capacity - 1) {
        std::wstring shortForm(buffer.data(), length);
        if (textFitsCodePage(shortForm, codePage)) return std::filesystem::path(std::move(shortForm));
    }
    return std::nullopt;
}

namespace {

std::string tooDeep(const std::filesystem::path& folder, const char* what, std::size_t length, std::size_t limit) {
    return "The folder " + pathToUtf8(folder) + " is too deep: " + what + " below it would have paths of " +
           std::to_string(length) + " characters, and the build's compilers and tools allow " + std::to_string(limit) +
           ", whether long paths are turned on in Windows or not. Choose a shorter folder, such as "
           "C:\\Games\\Quellmark Vantorel.";
}

}  // namespace

std::string longPathProblem(const std::filesystem::path& folder, const std::filesystem::path& deepestPath) {
    // Always counted below the folder, whatever root the text was given with.
    const std::filesystem::path deepestRelativePath = deepestPath.relative_path();
    const std::filesystem::path deepestFolder =
        deepestRelativePath.empty() ? folder : (folder / deepestRelativePath).parent_path();
    const std::size_t folderLength = deepestFolder.native().size();
    if (folderLength > longestToolFolderPath) return tooDeep(folder, "folders", folderLength, longestToolFolderPath);
    if (deepestRelativePath.empty()) return {};
    const std::size_t fileLength = (folder / deepestRelativePath).native().size();
    if (fileLength > longestToolFilePath) return tooDeep(folder, "files", fileLength, longestToolFilePath);
    return {};
}

}  // namespace quellmark
