// Turns the builder's standard output into the lines the launcher shows.
// The builder speaks a two-word protocol ("PROGRESS <percent> <text>" and
// "ERROR <text>"); everything else it prints (tool output goes to its log)
// is ignored here. Output arrives in arbitrary pipe-sized pieces, so the
// parser keeps the bytes of an unfinished line until its line feed comes.
// Byte-level code: no <windows.h>, so it also builds natively for fuzzing.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quellmark::launcher {

// percent is -1 for an error line.
struct BuildLine {
    int percent = 0;
    std::string text;  // UTF-8 as the builder wrote it

    bool operator==(const BuildLine&) const = default;
};

// One whole line without its line feed; nothing for a line that is neither
// a progress nor an error line.
std::optional<BuildLine> parseBuildLine(const std::string& line);

class BuildOutputParser {
public:
    // Appends a chunk of output and returns the lines it completed, in order.
    std::vector<BuildLine> feed(const std::string& chunk);

private:
    std::string pending_;  // bytes after the last line feed seen so far
};

}  // namespace quellmark::launcher
