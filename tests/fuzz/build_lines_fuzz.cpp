// The launcher's reader of the builder's output. Output reaches it in pieces
// of whatever size the pipe delivers, so the lines it reports must not
// depend on where the pieces end: the first input byte picks a piece size,
// the rest is the output, and the lines from the pieces must equal the lines
// of the whole output split at its line feeds.
#include <vector>

#include "launcher/build_line_parser.h"
#include "tests/fuzz/fuzz_support.h"

using namespace quellmark;
using namespace quellmark::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t pieceSize = data[0] % 97 + 1;
    const std::string output = bytesOf(data + 1, size - 1);

    launcher::BuildOutputParser parser;
    std::vector<launcher::BuildLine> fromPieces;
    for (size_t at = 0; at < output.size(); at += pieceSize) {
        for (auto& line : parser.feed(output.substr(at, pieceSize))) fromPieces.push_back(std::move(line));
    }

    std::vector<launcher::BuildLine> fromLines;
    for (size_t start = 0, end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
        if (auto line = launcher::parseBuildLine(output.substr(start, end - start))) fromLines.push_back(std::move(*line));
    }
    require(fromPieces == fromLines, "the lines do not depend on how the output is cut");
    return 0;
}
