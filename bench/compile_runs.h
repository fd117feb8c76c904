// The compiler runs of one build's compile step, as the builder made them,
// so that other schedulers can make exactly the same runs: one per unit of
// the recipe, with the command line the builder logged for it, and the
// working folder and environment the stand-in compiler saw. Read after a
// build with --keep-work (the sources must still be there), while the
// compiler's traces of that build are still in the kit.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/child_process.h"

namespace quellmark::bench {

struct CompileRun {
    std::string commandLine;  // UTF-8, as the builder started it
    ArgumentList arguments;   // the same, split as the compiler's runtime splits it
    std::filesystem::path source;
    std::filesystem::path object;
    std::string sha256;  // the recipe's digest of the object
};

struct CompileRuns {
    std::vector<CompileRun> runs;  // in the recipe's unit order
    std::wstring folder;           // the compiler's working folder
    std::wstring environment;      // the compiler's environment, as a block for CreateProcess
};

CompileRuns compileRunsOf(const std::filesystem::path& root);

void removeObjects(const CompileRuns& compile);
// Empty when every object is there with the recipe's digest; otherwise what
// is wrong with the first one that is not.
std::string checkObjects(const CompileRuns& compile);

// The runs started `jobs` at a time by the simplest scheduler we can write
// (output to the null device, one wait on every running compiler); seconds
// from the first start to the end of the last run.
double replayBare(const CompileRuns& compile, int jobs);

}  // namespace quellmark::bench
