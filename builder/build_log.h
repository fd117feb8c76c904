// How the builder reports: progress and the final error as lines on standard
// output (the launcher reads them from a pipe), everything else in the build
// log. Output of the tools never reaches standard output.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace quellmark::builder {

// The build log of one run. Not open (or failed): nothing is logged.
class BuildLog {
public:
    // Text mode: every line ends in CR LF on disk. A log that cannot be
    // opened stays failed and the build goes on without one.
    void open(const std::filesystem::path& path);

    // Appends text and a line end and flushes; does nothing when the log is
    // not open or a write has failed. Never throws.
    void logLine(const std::string& text);
    // The same without the line end, for output that arrives in pieces.
    void append(const std::string& text);

private:
    std::ofstream stream_;
};

// Writes "PROGRESS <percent> <text>" to standard output and "== <percent>% <text>" to the log.
void reportProgress(BuildLog& log, int32_t percent, const std::string& text);

// Writes the final "ERROR <message>" line to standard output.
void reportError(const std::string& message);

// One step's share of the 0-100 plan. The driver hands each step the range
// it owns; the step says how far it has got, never which percent that is.
class StepProgress {
public:
    StepProgress(BuildLog& log, int32_t first, int32_t last) : log_(&log), first_(first), last_(last) {}

    // first + (last - first) x done / total, in whole percent (total 0 counts as 1).
    // done may pass total: a step of repeated runs moves on by its range's
    // width per run.
    void report(uint64_t done, uint64_t total, const std::string& text) const;
    void reportStart(const std::string& text) const { report(0, 1, text); }
    void reportEnd(const std::string& text) const { report(1, 1, text); }

    // The percent report(done, total, …) would write.
    int32_t percentAt(uint64_t done, uint64_t total) const;

private:
    BuildLog* log_;
    int32_t first_;
    int32_t last_;
};

}  // namespace quellmark::builder
