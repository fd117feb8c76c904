#include "common/build_protocol.h"

#include <climits>

#include "common/text.h"

namespace quellmark {
namespace {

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

std::string progressLine(int percent, const std::string& text) {
    return progressLinePrefix + std::to_string(percent) + " " + text;
}

std::string errorLine(const std::string& message) { return errorLinePrefix + message; }

std::optional<BuildLine> parseBuildLine(const std::string& rawLine) {
    const std::string line = trimBlanks(rawLine);
    const std::string progress = progressLinePrefix;
    const std::string error = errorLinePrefix;
    if (line.starts_with(progress)) {
        const size_t blank = line.find(' ', progress.size());
        return BuildLine{readLikeAtoi(line, progress.size()),
                         blank == std::string::npos ? std::string() : line.substr(blank + 1)};
    }
    if (line.starts_with(error)) return BuildLine{-1, line.substr(error.size())};
    return std::nullopt;
}

}  // namespace quellmark
