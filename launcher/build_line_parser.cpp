#include "launcher/build_line_parser.h"

#include <climits>

namespace quellmark::launcher {
namespace {

std::string trimLine(const std::string& line) {
    const char* blanks = " \t\r";
    const size_t first = line.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    const size_t last = line.find_last_not_of(blanks);
    return line.substr(first, last - first + 1);
}

bool isAtoiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Reads a decimal number the way the C runtime's atoi does: leading white
// space and one sign allowed, stops at the first non-digit, no digits gives 0.
// Values beyond the int range are held at its ends instead of overflowing.
int readLikeAtoi(const std::string& text, size_t at) {
    while (at < text.size() && isAtoiSpace(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    long long value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + (text[at] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<int>(value);
}

}  // namespace

std::optional<BuildLine> parseBuildLine(const std::string& rawLine) {
    const std::string line = trimLine(rawLine);
    static const std::string progress = "PROGRESS ";
    static const std::string error = "ERROR ";
    if (line.compare(0, progress.size(), progress) == 0) {
        const size_t blank = line.find(' ', progress.size());
        return BuildLine{readLikeAtoi(line, progress.size()),
                         blank == std::string::npos ? std::string() : line.substr(blank + 1)};
    }
    if (line.compare(0, error.size(), error) == 0) return BuildLine{-1, line.substr(error.size())};
    return std::nullopt;
}

std::vector<BuildLine> BuildOutputParser::feed(const std::string& chunk) {
    pending_ += chunk;
    std::vector<BuildLine> lines;
    size_t start = 0;
    for (size_t feed = pending_.find('\n'); feed != std::string::npos; feed = pending_.find('\n', start)) {
        if (auto line = parseBuildLine(pending_.substr(start, feed - start))) lines.push_back(std::move(*line));
        start = feed + 1;
    }
    pending_.erase(0, start);
    return lines;
}

}  // namespace quellmark::launcher
