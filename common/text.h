// UTF-8 <-> UTF-16 conversion, lines and ASCII case. Text lives as UTF-8 in std::string everywhere
// (files, JSON, messages, pipes); it becomes UTF-16 only at Windows calls and
// in paths.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quellmark {

std::wstring utf8ToWide(const std::string& text);
std::string wideToUtf8(const std::wstring& text);
std::string pathToUtf8(const std::filesystem::path& path);
// A text file of unknown encoding as UTF-8: as it is when it is valid UTF-8,
// else read in the given code page (the system's ANSI code page, what older
// tools write); the code page is a parameter so that both paths can be tested.
std::string utf8OrCodePageToUtf8(const std::string& bytes, unsigned codePage);
// The lines of a text, each without its LF or CR LF; a last line without a
// line end counts, an empty one after the last line end does not.
std::vector<std::string> splitLines(const std::string& text);

// text without the blanks at its start and end (by default spaces, tabs and
// carriage returns, what an edited line or a value in it may carry).
inline std::string trimBlanks(const std::string& text, std::string_view blanks = " \t\r") {
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) + 1 - first);
}

// ASCII letters changed case, every other byte kept: for keywords, file
// extensions and variable names, which compare without regard to case.
inline std::string asciiUpper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}
inline std::string asciiLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace quellmark
