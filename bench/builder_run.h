// Runs the real QuellmarkBuilder.exe as the launcher does (its output
// through a pipe) and notes when each output line arrived, so a benchmark
// can time one step of a build from the builder's own progress lines.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/build_protocol.h"

namespace quellmark::bench {

// How often the builder's and ninja's pipes are read while they run: often
// enough to time a progress line to a hundredth of a second, seldom enough
// that this program's own calls into Wine's server do not slow the build
// it watches.
constexpr DWORD pollMs = 10;

struct TimedLine {
    double seconds;  // since the builder was started
    BuildLine line;
};

struct BuilderRun {
    DWORD exitCode = 1;
    double seconds = 0;
    std::vector<TimedLine> lines;       // progress and error lines only
    SIZE_T peakWorkingSet = 0;          // bytes: the largest figure read while it ran or after it ended

    // When the first progress line with this percent arrived; -1 when none did.
    double firstAt(int percent) const;
    // The error line's text, or empty.
    std::string error() const;
};

// The builder on an installation, its log at <root>\build.log. The pipe is
// polled every pollMs.
BuilderRun runBuilder(const std::wstring& builder, const std::filesystem::path& root,
                      const std::vector<std::wstring>& extra);

// The lines of the builder's log that record a program it started ("$ "
// and the command line), in the order it started them.
std::vector<std::string> loggedCommands(const std::filesystem::path& root);

}  // namespace quellmark::bench
