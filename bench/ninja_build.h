// The compile step's runs made by ninja (a Windows build of it, never part
// of the product): a build.ninja with one edge per compile run, running the
// same command line in the same working folder with the same environment,
// so the builder's compile step can be compared with the scheduler peer
// projects use, on the same compiler runs under the same Wine.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

#include "bench/compile_runs.h"

namespace quellmark::bench {

struct NinjaRun {
    DWORD exitCode = 1;
    double seconds = 0;  // from starting ninja until it ended
    double span = 0;     // from its first compiler's start to its last one's end, from ninja's own log
    std::string output;
};

// Writes <buildFolder>\build.ninja (ninja's log goes there too, so every
// run starts without one) and runs `ninja -j jobs` on it.
NinjaRun runNinja(const std::wstring& ninja, const CompileRuns& compile, const std::filesystem::path& buildFolder,
                  int jobs);

}  // namespace quellmark::bench
