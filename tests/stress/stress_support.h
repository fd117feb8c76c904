// What the stress tests share: their sizes (small enough for every test run
// by default, the full sizes when QUELLMARK_STRESS=full, as scripts/stress
// sets it), the seeded random moments of their kills, the tally they print,
// and a look at a running program from outside: its handles and memory.
#pragma once

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/win_handle.h"
#include "tests/support/kit.h"

namespace quellmark::testing {

// True when the full sizes were asked for.
bool fullStressSize();
// The CI size or the full size, by fullStressSize.
int64_t stressSize(int64_t ciSize, int64_t fullSize);

// Random moments, from QUELLMARK_STRESS_SEED when set, else a fresh seed;
// the seed is printed so a failing run can be repeated.
class StressRandom {
public:
    explicit StressRandom(const std::string& testName);
    uint32_t seed() const { return seed_; }
    // A whole number in [low, high].
    int64_t between(int64_t low, int64_t high);

private:
    uint32_t seed_;
    std::mt19937 engine_;
};

// The counts every stress test prints at its end.
struct StressTally {
    std::string test;
    int runs = 0;
    int kills = 0;
    int processesLeft = 0;
    int filesTorn = 0;
    ~StressTally();  // prints "stress <test>: runs=... kills=... processes left=... files torn=..."
};

// The programs a build runs, by executable name: the builder, the stand-in
// tools and the game.
const std::vector<std::wstring>& buildProgramNames();
// The build's programs still running after waiting up to waitMs for them to
// end, as "name (pid)"; ends them, so that one failure does not spill into
// the next run.
std::vector<std::string> endLeftoverBuildPrograms(DWORD waitMs);

// How many handles a process holds, counted from outside (the system's
// handle table); -1 when the table cannot be read.
int64_t handleCountOf(DWORD processId);
// The largest working set the process has had, in bytes (0 when unknown).
uint64_t peakWorkingSet(HANDLE process);

// The builder started on an installation the way builder_kill_test starts
// it: outside any job of the test, so that ending it alone is a real crash
// of the builder and nothing of ours cleans up after it. Its output lines
// are read from a pipe.
class StartedBuilder {
public:
    StartedBuilder(const KitInfo& kit, const std::vector<std::wstring>& extra);
    StartedBuilder(const StartedBuilder&) = delete;
    StartedBuilder& operator=(const StartedBuilder&) = delete;
    ~StartedBuilder();

    HANDLE process() const { return process_.get(); }
    DWORD processId() const { return processId_; }
    // Reads the output that has arrived and waits up to waitMs for the
    // builder to end; false once it has ended.
    bool poll(DWORD waitMs);
    // Waits for the end, reading all output; false when timeoutMs passed first.
    bool waitForEnd(DWORD timeoutMs);
    // TerminateProcess on the builder alone; true when it was still running.
    bool kill();
    DWORD exitCode() const;
    const std::vector<std::string>& lines() const { return lines_; }

private:
    void read();

    UniqueHandle process_;
    UniqueHandle output_;
    DWORD processId_ = 0;
    std::string pending_;
    std::vector<std::string> lines_;
};

}  // namespace quellmark::testing
