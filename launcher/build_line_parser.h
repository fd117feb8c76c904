// Turns the builder's standard output into the lines the launcher shows.
// The lines themselves are the builder's protocol (common/build_protocol.h);
// everything else the builder prints (tool output goes to its log) is
// ignored here. Output arrives in arbitrary pipe-sized pieces, so the
// parser keeps the bytes of an unfinished line until its line feed comes.
// Byte-level code: no <windows.h>, so it also builds natively for fuzzing.
#pragma once

#include <string>
#include <vector>

#include "common/build_protocol.h"

namespace quellmark::launcher {

// The protocol's line, also reachable from here as the parser's result.
using quellmark::BuildLine;
using quellmark::parseBuildLine;

class BuildOutputParser {
public:
    // Appends a chunk of output and returns the lines it completed, in order.
    std::vector<BuildLine> feed(const std::string& chunk);

private:
    std::string pending_;  // bytes after the last line feed seen so far
};

}  // namespace quellmark::launcher
