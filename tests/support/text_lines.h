// Splitting a program's text output into lines for tests that look for one.
#pragma once

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace quellmark::testing {

// The lines of text without their line feeds (a CR before it stays).
inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline bool hasLine(const std::vector<std::string>& lines, const std::string& wanted) {
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

}  // namespace quellmark::testing
