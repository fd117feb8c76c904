#include "launcher/build_line_parser.h"

namespace quellmark::launcher {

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
