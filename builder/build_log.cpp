#include "builder/build_log.h"

#include <algorithm>
#include <cstdio>

#include "common/build_protocol.h"

namespace quellmark::builder {

void BuildLog::open(const std::filesystem::path& path) { stream_.open(path, std::ios::out | std::ios::trunc); }

void BuildLog::logLine(const std::string& text) {
    append(text);
    append("\n");
}

void BuildLog::append(const std::string& text) {
    if (!stream_.good() || text.empty()) return;
    try {
        stream_.write(text.data(), static_cast<std::streamsize>(text.size()));
        stream_.flush();
    } catch (...) {
        // A log that cannot be written must not end the build.
    }
}

// Standard output stays the C runtime's text-mode stream, so every line
// reaches the launcher's pipe ending in CR LF.
void reportProgress(BuildLog& log, int32_t percent, const std::string& text) {
    std::printf("%s\n", progressLine(percent, text).c_str());
    std::fflush(stdout);
    log.logLine("== " + std::to_string(percent) + "% " + text);
}

void reportError(const std::string& message) {
    std::printf("%s\n", errorLine(message).c_str());
    std::fflush(stdout);
}

int32_t StepProgress::percentAt(uint64_t done, uint64_t total) const {
    const auto width = static_cast<uint64_t>(last_ - first_);
    return first_ + static_cast<int32_t>(done * width / std::max<uint64_t>(total, 1));
}

void StepProgress::report(uint64_t done, uint64_t total, const std::string& text) const {
    reportProgress(*log_, percentAt(done, total), text);
}

}  // namespace quellmark::builder
