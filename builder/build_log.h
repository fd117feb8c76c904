// How the builder reports: progress and the final error as lines on standard
// output (the launcher reads them from a pipe), everything else in the build
// log. Output of the tools never reaches standard output.
#pragma once

#include <cstdint>
#include <string>

namespace quellmark::builder {

// Writes "PROGRESS <percent> <text>" to standard output and "== <percent>% <text>" to the log.
void reportProgress(int32_t percent, const std::string& text);

// Appends text and a line end to the build log and flushes; does nothing
// when the log is not open or a write has failed. Never throws.
void logLine(const std::string& text);

// Writes the final "ERROR <message>" line to standard output.
void reportError(const std::string& message);

}  // namespace quellmark::builder
