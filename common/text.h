// UTF-8 <-> UTF-16 conversion, lines and ASCII case. Text lives as UTF-8 in std::string everywhere
// (files, JSON, messages, pipes); it becomes UTF-16 only at Windows calls and
// in paths.
#pragma once

#include <filesystem>
#include <string>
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
