/*
 * Reads a text file into a list of lines, looks up or edits "key = value" lines inside "[section]"
 * blocks, and writes the list back. Data runs from readLines through getIniValue or setIniValue to
 * writeLines, and both value functions rely on findSectionBody and lineHasKey to locate their
 * line. Edits stay in memory until writeLines replaces the file.
 */
#include "launcher/settings/line_file.h"

#include <string_view>
#include <system_error>

#include "common/files.h"
#include "common/text.h"

namespace quellmark::launcher {
namespace {

constexpr std::string_view utf8ByteOrderMark = "\xEF\xBB\xBF";

bool isBlank(const std::string& line) { return trimBlanks(line).empty(); }

}  // namespace

LineFile readLines(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return {};
    const std::string bytes = readFileBytes(path);
    LineFile lines;
    lines.byteOrderMark = bytes.starts_with(utf8ByteOrderMark);
    size_t start = lines.byteOrderMark ? utf8ByteOrderMark.size() : 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        const bool terminated = end != std::string::npos;
        if (!terminated) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        // Drops at most one carriage return, so "a\r\r\n" keeps "a\r". A last line without a line
        // feed is treated the same way.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        // A final line feed leaves start at the end of the bytes and adds no extra empty line:
        // "a\n" gives one line.
        start = terminated ? end + 1 : end;
    }
    return lines;
}

void writeLines(const std::filesystem::path& path, const LineFile& lines) {
    std::string bytes(lines.byteOrderMark ? utf8ByteOrderMark : std::string_view());
    for (const std::string& line : lines) {
        bytes += line;
        bytes += '\n';
    }
    writeFileAtomic(path, bytes);
}

std::optional<LineRange> findSectionBody(const LineFile& lines, const std::string& name) {
    const std::string header = "[" + name + "]";
    for (size_t i = 0; i < lines.size(); ++i) {
        if (trimBlanks(lines[i]) != header) continue;
        size_t end = i + 1;
        while (end < lines.size() && !trimBlanks(lines[end]).starts_with("[")) ++end;
        // An empty body has begin equal to end, and both can equal lines.size().
        return LineRange{i + 1, end};
    }
    return std::nullopt;
}

bool lineHasKey(const std::string& line, const std::string& key) {
    const std::string trimmed = trimBlanks(line);
    // What follows the key must begin with "=": for key "fps", the line "fpsx = 1" leaves "x = 1"
    // and fails.
    return trimmed.starts_with(key) && trimBlanks(trimmed.substr(key.size())).starts_with("=");
}

std::optional<std::string> getIniValue(const LineFile& lines, const std::string& section, const std::string& key) {
    const auto body = findSectionBody(lines, section);
    if (!body) return std::nullopt;
    for (size_t i = body->begin; i < body->end; ++i) {
        if (!lineHasKey(lines[i], key)) continue;
        std::string value = trimBlanks(lines[i].substr(lines[i].find('=') + 1));
        // The length check keeps a lone quote, which is both front and back, from being stripped.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        return value;
    }
    return std::nullopt;
}

void setIniValue(LineFile& lines, const std::string& section, const std::string& key, const std::string& value) {
    // The value is written as given, so a caller that wants quotes around it must pass them.
    const std::string newLine = key + " = " + value;
    const auto body = findSectionBody(lines, section);
    if (!body) {
        if (!lines.empty() && !isBlank(lines.back())) lines.emplace_back();
        lines.push_back("[" + section + "]");
        lines.push_back(newLine);
        return;
    }
    for (size_t i = body->begin; i < body->end; ++i) {
        if (lineHasKey(lines[i], key)) {
            lines[i] = newLine;
            return;
        }
    }
    // After the last line with content, so blank lines closing the section stay before the next header.
    size_t insertAt = body->begin;
    for (size_t i = body->begin; i < body->end; ++i) {
        if (!isBlank(lines[i])) insertAt = i + 1;
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), newLine);
}

}  // namespace quellmark::launcher
