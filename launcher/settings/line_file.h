// The line-file toolkit behind launcher.ini, settings.toml, mods\state.toml
// and keybinds.ini. The launcher never rewrites these files from a template:
// it reads the lines, replaces or inserts only the lines it owns and writes
// the list back, so whatever the game or the user put there survives.
// Byte-level code: no <windows.h>.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quellmark::launcher {

// Lines without their terminators. Editors such as Notepad may start a file
// with a UTF-8 byte-order mark; it is kept apart from the first line, so that
// line is recognised as what it is, and written back so the file keeps its form.
struct LineFile : std::vector<std::string> {
    using std::vector<std::string>::vector;
    bool byteOrderMark = false;
};

// Indices [begin, end) of a section's body within a LineFile.
struct LineRange {
    size_t begin = 0;
    size_t end = 0;
};

// A missing file (or anything that is not a regular file) reads as no lines;
// a file that cannot be read whole throws.
LineFile readLines(const std::filesystem::path& path);
// The byte-order mark when the file had one, then every line followed by one
// line feed, replaced atomically.
void writeLines(const std::filesystem::path& path, const LineFile& lines);
std::optional<LineRange> findSectionBody(const LineFile& lines, const std::string& name);
bool lineHasKey(const std::string& line, const std::string& key);
// The value of the first key line in the first section of that name, trimmed
// and with one pair of surrounding double quotes removed.
std::optional<std::string> getIniValue(const LineFile& lines, const std::string& section, const std::string& key);
// Replaces the key's line with "key = value", inserting the line (and the
// section) where it is missing.
void setIniValue(LineFile& lines, const std::string& section, const std::string& key, const std::string& value);

}  // namespace quellmark::launcher
