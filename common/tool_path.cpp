#include "common/tool_path.h"

#include <windows.h>

#include <vector>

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

}  // namespace quellmark
