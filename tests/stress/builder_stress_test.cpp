// The real builder under load and under a crash: a tool that writes a great
// deal, a great many compile units at a hundred at a time, and the builder
// ended from outside at random moments of a build. The sizes are CI sizes
// unless QUELLMARK_STRESS=full (scripts/stress).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>

#include "common/files.h"
#include "common/installation_layout.h"
#include "common/json.h"
#include "common/sha256.h"
#include "tests/builder_run.h"
#include "tests/stress/stress_support.h"
#include "tests/support/pe_image.h"
#include "tests/support/test_folder.h"
#include "tests/support/text_lines.h"

namespace quellmark::testing {
namespace {

namespace fs = std::filesystem;

constexpr double mib = 1024.0 * 1024.0;

// How many runs of a stand-in have started (their trace files exist).
size_t tracesOf(const KitInfo& kit, const std::string& stem) {
    size_t count = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(programFolder(kit.root, stem) / "trace", error)) {
        count += entry.path().filename().string().rfind(stem + "-", 0) == 0 && entry.path().extension() == ".txt";
    }
    return count;
}

TEST(BuilderStressTest, ATalkativeToolFillsTheLogWithoutTheBuilderGrowingWithIt) {
    const int64_t outputBytes = stressSize(20, 100) * 1024 * 1024;
    StressTally tally{"talkative tool"};
    TestFolder folder;
    KitOptions options;
    options.control = {"quorrix-game.output_bytes=" + std::to_string(outputBytes),
                       "QuellmarkVantorel.capture_delay_ms=50"};
    const KitInfo kit = writeKit(folder / "Quellmark", options);
    StartedBuilder builder(kit, {});
    // Read while it runs: once the builder has ended, Wine no longer reports its memory.
    uint64_t peak = 0;
    const ULONGLONG deadline = GetTickCount64() + 900000;
    while (!builder.waitForEnd(50) && GetTickCount64() < deadline) {
        peak = std::max(peak, peakWorkingSet(builder.process()));
    }
    ASSERT_TRUE(builder.waitForEnd(0)) << "the build did not end";
    tally.runs = 1;
    ASSERT_EQ(builder.exitCode(), 0u) << (builder.lines().empty() ? "" : builder.lines().back());
    EXPECT_TRUE(hasLine(builder.lines(), "PROGRESS 100 Quellmark is ready"));

    // The log holds every dot the tool wrote, as lines of 79 between the
    // recompiler's command line and the next progress line.
    const std::string log = readFileBytes(kit.root / "build.log");
    const std::string dots(79, '.');
    const std::string dotLine = dots + "\r\n";
    const size_t first = log.find(dotLine);
    ASSERT_NE(first, std::string::npos);
    size_t lines = 0;
    for (size_t at = first; log.compare(at, dotLine.size(), dotLine) == 0; at += dotLine.size()) ++lines;
    EXPECT_EQ(lines, static_cast<size_t>((outputBytes + 79) / 80));
    tally.processesLeft = static_cast<int>(endLeftoverBuildPrograms(3000).size());
    EXPECT_EQ(tally.processesLeft, 0);

    std::printf("stress talkative tool: %.0f MiB of tool output, builder peak working set %.1f MiB\n",
                static_cast<double>(outputBytes) / mib, static_cast<double>(peak) / mib);
    ASSERT_GT(peak, 0u) << "the builder's memory could not be read";
    // A tool's output goes to the log as it arrives, so the builder's memory
    // does not follow it: the bound is the same for 20 MiB and for 100 MiB
    // (an idle builder holds about 22 MiB here).
    EXPECT_LT(peak, 48ull * 1024 * 1024);
}

TEST(BuilderStressTest, AHundredCompilersAtOnceOverManyUnitsLeakNothing) {
    const int units = static_cast<int>(stressSize(500, 5000));
    StressTally tally{"many units"};
    TestFolder folder;
    KitOptions options;
    options.compileUnits = units;
    // The recompiler and the linker take a while, so the builder's handles
    // can be counted while it waits on one tool, just before the compile
    // step and just after it.
    options.control = {"quorrix-game.delay_ms=3000", "g++.delay_ms=3000", "QuellmarkVantorel.capture_delay_ms=50"};
    const KitInfo kit = writeKit(folder / "Quellmark", options);
    StartedBuilder builder(kit, {L"--jobs", L"100", L"--keep-work"});
    int64_t before = -1;
    int64_t after = -1;
    const ULONGLONG deadline = GetTickCount64() + 1800000;
    while (builder.poll(100) && GetTickCount64() < deadline) {
        if (before < 0 && tracesOf(kit, "quorrix-game") == 1) {
            Sleep(500);
            before = handleCountOf(builder.processId());
        }
        if (after < 0 && tracesOf(kit, "g++") == 1) {
            Sleep(500);
            after = handleCountOf(builder.processId());
        }
    }
    ASSERT_TRUE(builder.waitForEnd(0)) << "the build did not end";
    tally.runs = 1;
    ASSERT_EQ(builder.exitCode(), 0u) << (builder.lines().empty() ? "" : builder.lines().back());
    EXPECT_TRUE(hasLine(builder.lines(), "PROGRESS 20 Compiling the game (" + std::to_string(units) +
                                             " parts, 100 at a time)"));
    EXPECT_TRUE(hasLine(builder.lines(), "PROGRESS 70 Compiling the game (" + std::to_string(units) + " of " +
                                             std::to_string(units) + ")"));

    // Every unit compiled exactly once (a "$ " line in the log per compiler
    // start; the stand-ins' traces cannot count them, since process ids come
    // round again over so many runs), every object in place (the builder has
    // checked each against the recipe, or it would have failed).
    size_t compilerRuns = 0;
    for (const std::string& line : linesOf(readFileBytes(kit.root / "build.log"))) {
        if (line.rfind("$ ", 0) != 0) continue;
        const std::string program = line.substr(2, line.find(' ', 2) - 2);  // the kernel step names gcc.exe later on
        compilerRuns += program.ends_with("\\gcc.exe");
    }
    EXPECT_EQ(compilerRuns, static_cast<size_t>(units));
    size_t objects = 0;
    for (const std::string& name : kit.objectFiles) objects += fs::is_regular_file(kit.root / "work" / "obj" / name);
    EXPECT_EQ(objects, static_cast<size_t>(units));

    std::printf("stress many units: %d units at --jobs 100, builder handles %lld before the compile step, %lld after\n",
                units, static_cast<long long>(before), static_cast<long long>(after));
    ASSERT_GE(before, 0) << "the builder's handles could not be counted";
    ASSERT_GE(after, 0);
    // A handle left behind per compiler would show as hundreds; a few may be
    // opened once and kept (the system's own lazily opened handles).
    EXPECT_LE(after, before + 8);
    const std::vector<std::string> left = endLeftoverBuildPrograms(3000);
    tally.processesLeft = static_cast<int>(left.size());
    EXPECT_EQ(left, std::vector<std::string>{});
}

// The files the builder replaces atomically, checked after a crash: each is
// absent or exactly what a build writes (the temporary ".tmp" beside it may
// be half written; that is what the move protects the real name from).
class AtomicFiles {
public:
    explicit AtomicFiles(const KitInfo& kit) : kit_(kit) {
        const JsonValue recipe = parseJsonDocument(readFileBytes(kit.recipePath));
        programSha256_ = asString(member(member(recipe, "exe"), "sha256"));
    }

    // The names of the files that are torn.
    std::vector<std::string> torn() const {
        std::vector<std::string> torn;
        const fs::path work = kit_.root / "work";
        const auto expect = [&](const fs::path& path, const std::function<bool(const std::string&)>& whole) {
            if (!fs::exists(path)) return;
            if (!whole(readFileBytes(path))) torn.push_back(path.lexically_relative(kit_.root).string());
        };
        const auto equals = [](const std::string& wanted) {
            return [wanted](const std::string& bytes) { return bytes == wanted; };
        };
        expect(work / ".gitignore", equals("*\n"));
        expect(work / "input" / "functions.txt", equals(kit_.functionList));
        expect(work / "input" / kit_.programFile, [&](const std::string& bytes) { return sha256Hex(bytes) == programSha256_; });
        expect(work / "link.rsp", equals(kit_.linkResponse));
        for (size_t i = 0; i < kit_.captureFiles.size(); ++i) {
            expect(work / "kernel" / kit_.captureFiles[i], equals(kit_.captureTexts[i]));
        }
        expect(kit_.root / "game" / "build-stamp.json", [&](const std::string& bytes) { return wholeStamp(bytes); });
        return torn;
    }

    // A stamp vouches for a finished build: the game and every kernel module are in place.
    bool gameComplete() const {
        const fs::path game = kit_.root / "game";
        if (!fs::is_regular_file(gameExecutablePath(game))) return false;
        if (normalizedPeSha256(readFileBytes(gameExecutablePath(game))) != kit_.normalizedExeSha256) return false;
        return std::all_of(kit_.kernelModules.begin(), kit_.kernelModules.end(), [&](const std::string& module) {
            return fs::is_regular_file(kernelCacheRoot(game) / kit_.cacheDir / module);
        });
    }

private:
    bool wholeStamp(const std::string& bytes) const {
        std::string modules;
        for (const std::string& module : kit_.kernelModules) modules += (modules.empty() ? "\"" : ", \"") + module + "\"";
        static const std::regex shape(
            "\\{\n  \"version\": \"([^\"]*)\",\n  \"exe_normalized_sha256\": \"([0-9a-f]{64})\",\n"
            "  \"kernel_modules\": \\[(.*)\\],\n  \"built_utc\": \"\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ\"\n\\}\n");
        std::smatch parts;
        return std::regex_match(bytes, parts, shape) && parts[1] == kit_.version &&
               parts[2] == kit_.normalizedExeSha256 && parts[3] == modules;
    }

    const KitInfo& kit_;
    std::string programSha256_;
};

TEST(BuilderStressTest, KilledAtRandomMomentsLeavesNothingRunningAndNoTornFile) {
    const int runs = static_cast<int>(stressSize(10, 200));
    StressRandom random("builder killed");
    StressTally tally{"builder killed"};
    TestFolder folder;
    KitOptions options;
    options.compileUnits = 12;
    // Every step takes a moment, so a random moment can fall into any of them.
    options.control = {"quorrix-game.delay_ms=300", "gcc.delay_ms=150", "g++.delay_ms=300", "python.delay_ms=200",
                       "QuellmarkVantorel.capture_delay_ms=150", "gcc.linger=1"};
    const KitInfo kit = writeKit(folder / "Quellmark", options);
    const AtomicFiles files(kit);

    // One whole build sets the span the kills are spread over (and a little beyond, so some builds finish).
    const ULONGLONG started = GetTickCount64();
    {
        StartedBuilder whole(kit, {L"--jobs", L"4"});
        ASSERT_TRUE(whole.waitForEnd(300000));
        ASSERT_EQ(whole.exitCode(), 0u) << (whole.lines().empty() ? "" : whole.lines().back());
    }
    const auto span = static_cast<int64_t>(GetTickCount64() - started);
    std::printf("stress builder killed: a whole build takes %lld ms here\n", static_cast<long long>(span));

    int finished = 0;
    for (int run = 0; run < runs; ++run) {
        const int64_t delay = random.between(0, span * 11 / 10);
        StartedBuilder builder(kit, {L"--jobs", L"4"});
        const ULONGLONG killAt = GetTickCount64() + static_cast<ULONGLONG>(delay);
        while (GetTickCount64() < killAt && builder.poll(20)) {
        }
        const bool killed = builder.kill();
        ++tally.runs;
        tally.kills += killed ? 1 : 0;
        finished += builder.exitCode() == 0 ? 1 : 0;

        const std::vector<std::string> left = endLeftoverBuildPrograms(5000);
        tally.processesLeft += static_cast<int>(left.size());
        EXPECT_EQ(left, std::vector<std::string>{}) << "run " << run << " (killed after " << delay
                                                    << " ms): programs of the build still ran";
        const std::vector<std::string> torn = files.torn();
        tally.filesTorn += static_cast<int>(torn.size());
        for (const std::string& name : torn) ADD_FAILURE() << "run " << run << " (killed after " << delay << " ms): " << name << " is torn";
        if (fs::exists(kit.root / "game" / "build-stamp.json")) {
            EXPECT_TRUE(files.gameComplete()) << "run " << run << " (killed after " << delay
                                              << " ms): a build stamp stands beside an unfinished game";
        }
        if (builder.exitCode() == 0) {
            EXPECT_TRUE(fs::exists(kit.root / "game" / "build-stamp.json")) << run;
        }
    }
    std::printf("stress builder killed: %d of %d builds finished before the kill\n", finished, runs);
}

}  // namespace
}  // namespace quellmark::testing
