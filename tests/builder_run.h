// Running the real QuellmarkBuilder.exe against a kit installation and
// looking at what it left: its lines on the pipe, the stamp, the log and
// the processes the stand-ins started.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/child_process.h"
#include "tests/support/kit.h"
#include "tests/support/process_run.h"

namespace quellmark::testing {

inline const std::wstring builderExe = QUELLMARK_QUELLMARKBUILDER_EXE;

struct BuildRun {
    ProcessResult process;
    std::vector<std::string> lines;  // the output split at CR LF
    bool everyLineEndsInCrLf = false;
};

// Runs `program` (the builder, or a copy of it) with the arguments and
// environment changes. Without a "--log" argument nothing is added: pass
// one to keep the log out of the user-data folder.
BuildRun runBuilder(const std::vector<std::wstring>& arguments, const EnvironmentChanges& changes = {},
                    const std::wstring& program = builderExe);
// The usual run: --root <root> --log <root>\build.log, then the extra arguments.
BuildRun runBuilderOn(const KitInfo& kit, const std::vector<std::wstring>& extra = {},
                      const EnvironmentChanges& changes = {});

// Every process the stand-ins of an installation recorded: their own runs
// and the background copies they left.
std::vector<uint32_t> recordedProcesses(const std::filesystem::path& root);
// The recorded processes still running after waiting up to waitMs for each.
std::vector<uint32_t> processesLeft(const std::filesystem::path& root, unsigned waitMs = 3000);

// The lines "PROGRESS <n> Verifying your disc image" that hashing an image
// of this size reports, 4 MiB at a time.
std::vector<std::string> verifyProgressLines(uint64_t discSize);

}  // namespace quellmark::testing
