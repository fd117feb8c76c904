#include "setup/installed_files.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>

#include "common/files.h"
#include "common/held_files.h"
#include "common/text.h"

namespace quellmark::setup {
namespace {

std::vector<std::wstring> linesOf(const std::string& utf16Bytes) {
    std::vector<std::wstring> lines;
    std::wstring line;
    for (size_t i = 0; i + 1 < utf16Bytes.size(); i += 2) {
        const auto unit = static_cast<wchar_t>(static_cast<unsigned char>(utf16Bytes[i]) |
                                               static_cast<unsigned char>(utf16Bytes[i + 1]) << 8);
        if (unit == L'\n') {
            if (!line.empty() && line.back() == L'\r') line.pop_back();
            if (!line.empty()) lines.push_back(line);
            line.clear();
        } else if (unit != 0xFEFF || i != 0) {
            line += unit;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string utf16Bytes(const std::vector<std::wstring>& lines) {
    std::string bytes;
    for (const std::wstring& line : lines) {
        for (const wchar_t unit : line + L"\r\n") {
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>((unit >> 8) & 0xFF);
        }
    }
    return bytes;
}

}  // namespace

std::filesystem::path installedFilesListPath(const std::filesystem::path& installation) {
    return installation / installedFilesListName;
}

std::optional<std::vector<std::wstring>> readPathList(const std::filesystem::path& list) {
    if (GetFileAttributesW(list.c_str()) == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    return linesOf(readFileBytes(list));
}

void writePathList(const std::filesystem::path& list, const std::vector<std::wstring>& relativePaths,
                   const FilePatience& patience) {
    writeFileAtomic(list, utf16Bytes(relativePaths), patience);
}

bool staysInside(const std::wstring& relativePath) {
    if (relativePath.empty() || relativePath.front() == L'\\' || relativePath.front() == L'/') return false;
    if (relativePath.find(L':') != std::wstring::npos) return false;
    for (const auto& part : std::filesystem::path(relativePath)) {
        if (part == L"..") return false;
    }
    return true;
}

bool samePath(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(x == L'/' ? L'\\' : x) == std::towlower(y == L'/' ? L'\\' : y);
           });
}

bool isDiscFile(const std::wstring& relativePath) {
    return relativePath.size() > 5 && samePath(relativePath.substr(0, 5), L"disc\\");
}

void recordInstalledFiles(const std::filesystem::path& installation, const std::vector<std::wstring>& relativePaths) {
    // A folder that setup did not install has no list, and the import does
    // not make it look like one of setup's.
    std::optional<std::vector<std::wstring>> lines = readPathList(installedFilesListPath(installation));
    if (!lines) return;
    const size_t before = lines->size();
    for (const std::wstring& path : relativePaths) {
        if (std::none_of(lines->begin(), lines->end(), [&](const std::wstring& line) { return samePath(line, path); }))
            lines->push_back(path);
    }
    if (lines->size() == before) return;
    writePathList(installedFilesListPath(installation), *lines, {briefFileWait, {}});
}

std::uint64_t installedKilobytes(const std::filesystem::path& installation) {
    std::uint64_t kilobytes = 0;
    for (const std::wstring& line : readPathList(installedFilesListPath(installation)).value_or(std::vector<std::wstring>{})) {
        if (!staysInside(line)) continue;
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!GetFileAttributesExW((installation / line).c_str(), GetFileExInfoStandard, &data)) continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        kilobytes += ((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow) / 1024;
    }
    return kilobytes;
}

std::string removeListedFile(const std::filesystem::path& installation, const std::wstring& relativePath,
                             const FilePatience& patience) {
    if (!staysInside(relativePath)) return {};
    const std::filesystem::path file = installation / relativePath;
    const DWORD error = removeFileWaiting(file, patience);
    for (std::filesystem::path folder = std::filesystem::path(relativePath).parent_path(); !folder.empty();
         folder = folder.parent_path()) {
        if (!RemoveDirectoryW((installation / folder).c_str())) break;
    }
    if (error == 0 || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return {};
    return fileErrorMessage("Cannot remove " + pathToUtf8(file), {file}, error);
}

}  // namespace quellmark::setup
