#include "setup/installed_files.h"

#include <algorithm>
#include <cwctype>

#include "common/files.h"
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

void appendUtf16(std::string& bytes, const std::wstring& text) {
    for (const wchar_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>((unit >> 8) & 0xFF);
    }
}

bool samePath(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

}  // namespace

std::filesystem::path installedFilesListPath(const std::filesystem::path& installation) {
    return installation / installedFilesListName;
}

void recordInstalledFiles(const std::filesystem::path& installation, const std::vector<std::wstring>& relativePaths) {
    const std::filesystem::path list = installedFilesListPath(installation);
    // A folder that setup did not install has no list, and the import does
    // not make it look like one of setup's.
    std::error_code error;
    if (!std::filesystem::exists(list, error)) return;
    std::vector<std::wstring> lines = linesOf(readFileBytes(list));
    const size_t before = lines.size();
    for (const std::wstring& path : relativePaths) {
        if (std::none_of(lines.begin(), lines.end(), [&](const std::wstring& line) { return samePath(line, path); }))
            lines.push_back(path);
    }
    if (lines.size() == before) return;
    std::string bytes;
    for (const std::wstring& line : lines) appendUtf16(bytes, line + L"\r\n");
    writeFileAtomic(list, bytes);
}

}  // namespace quellmark::setup
