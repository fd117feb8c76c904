#include "builder/build_log.h"

#include <cstdio>

#include "builder/builder_state.h"
#include "common/build_protocol.h"

namespace quellmark::builder {

// Standard output stays the C runtime's text-mode stream, so every line
// reaches the launcher's pipe ending in CR LF.
void reportProgress(int32_t percent, const std::string& text) {
    std::printf("%s\n", progressLine(percent, text).c_str());
    std::fflush(stdout);
    logLine("== " + std::to_string(percent) + "% " + text);
}

void logLine(const std::string& text) {
    std::ofstream& log = builderState().buildLog;
    if (!log.good()) return;
    try {
        log.write(text.data(), static_cast<std::streamsize>(text.size()));
        log.put('\n');
        log.flush();
    } catch (...) {
        // A log that cannot be written must not end the build.
    }
}

void reportError(const std::string& message) {
    std::printf("%s\n", errorLine(message).c_str());
    std::fflush(stdout);
}

}  // namespace quellmark::builder
