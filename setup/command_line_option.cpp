#include "setup/command_line_option.h"

#include <algorithm>
#include <cwctype>

namespace quellmark::setup {

std::wstring commandLineOption(const std::wstring& commandLine, const std::wstring& name) {
    const auto sameLetters = [](wchar_t a, wchar_t b) { return std::towlower(a) == std::towlower(b); };
    const auto found = std::search(commandLine.begin(), commandLine.end(), name.begin(), name.end(), sameLetters);
    if (found == commandLine.end() || name.empty()) return {};
    const size_t at = static_cast<size_t>(found - commandLine.begin());
    size_t start = at + name.size();
    // The character that ends the value; none: " /" or the end.
    wchar_t end = 0;
    if (at > 0 && commandLine[at - 1] == L'"') {
        end = L'"';
    } else if (start < commandLine.size() && commandLine[start] == L'"') {
        end = L'"';
        ++start;
    }
    size_t stop = start;
    while (stop < commandLine.size() &&
           (end != 0 ? commandLine[stop] != end : commandLine.compare(stop, 2, L" /") != 0))
        ++stop;
    return commandLine.substr(start, stop - start);
}

}  // namespace quellmark::setup
