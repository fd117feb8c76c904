// UTF-8 <-> UTF-16 conversion. Text lives as UTF-8 in std::string everywhere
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
// The lines of a text, each without its LF or CR LF; a last line without a
// line end counts, an empty one after the last line end does not.
std::vector<std::string> splitLines(const std::string& text);

}  // namespace quellmark
