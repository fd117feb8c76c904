// "--jobs 70": seventy compilers at once, more than one wait on process
// handles can watch. Each stand-in compiler waits until all seventy have
// started, so the build finishes only if they really ran together.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/text.h"
#include "tests/builder_run.h"
#include "tests/support/test_folder.h"
#include "tests/support/traces.h"

namespace quellmark::testing {
namespace {

TEST(BuilderJobsTest, SeventyCompilersRunAtOnce) {
    TestFolder folder;
    KitOptions options;
    options.compileUnits = 70;
    options.programIdentifier = "kqtr_041.70;1";  // recorded in lower case; the recipe names it in upper case
    options.control = {"gcc.barrier=70", "gcc.barrier_timeout_ms=90000", "QuellmarkVantorel.capture_delay_ms=50"};
    const KitInfo kit = writeKit(folder / "Quellmark", options);
    const BuildRun run = runBuilderOn(kit, {L"--jobs", L"70"});
    ASSERT_EQ(run.process.exitCode, 0u) << run.process.output;
    EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), "PROGRESS 20 Compiling the game (70 parts, 70 at a time)"),
              run.lines.end());
    EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), "PROGRESS 70 Compiling the game (70 of 70)"), run.lines.end());

    const std::vector<Trace> compilers = readTraces(programFolder(kit.root, "gcc"), "gcc");
    ASSERT_EQ(compilers.size(), 70u);
    // The most compilers running at one moment, from their start and end times.
    std::vector<std::pair<uint64_t, int>> events;
    for (const Trace& trace : compilers) {
        EXPECT_EQ(trace.note("peers"), "70");
        events.emplace_back(std::stoull(trace.note("started")), +1);
        events.emplace_back(std::stoull(trace.note("ended")), -1);
    }
    std::sort(events.begin(), events.end());
    int running = 0, most = 0;
    for (const auto& event : events) most = std::max(most, running += event.second);
    EXPECT_EQ(most, 70);
    EXPECT_EQ(processesLeft(kit.root), std::vector<uint32_t>{});
}

}  // namespace
}  // namespace quellmark::testing
