// Builder benchmarks against kit installations, each measured against a
// reference taken in the same run. Starting a process costs far more under
// Wine than on Windows, so every figure compares the builder with something
// that starts the same processes:
//   scheduling  a compile step of 200 units of a stand-in compiler that
//               takes 200 ms, at --jobs 2, 8, 16 and 70, timed from its
//               first to its last progress line; beside each build, the
//               same compiler runs made by ninja (goal: builder / ninja
//               <= 1.1) and by a bare scheduler of this program (goal:
//               reference / builder >= 0.95). The three are interleaved and
//               repeated; every ninja and reference build is checked against
//               the recipe's digests;
//   overhead    a whole build with instant stand-ins and a 700 MB disc
//               image: the builder's wall time less one sha256File of that
//               image and less the tools' own run time must be at most 10 %
//               of the sha256File time; and the builder's peak memory (goal
//               under 64 MiB plus the size of the game program).
//
//   builder_bench.exe <QuellmarkBuilder.exe> <scratch folder> [scheduling|overhead]
//                     [--ninja <ninja.exe>] [--units <n>] [--repetitions <n>] [--jobs <n,n,...>]
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_result.h"
#include "bench/builder_run.h"
#include "bench/compile_runs.h"
#include "bench/ninja_build.h"
#include "common/child_process_set.h"
#include "common/locations.h"
#include "common/sha256.h"
#include "common/text.h"
#include "tests/support/kit.h"
#include "tests/support/traces.h"

namespace {

namespace fs = std::filesystem;
using namespace quellmark;
using namespace quellmark::bench;
using Clock = std::chrono::steady_clock;

struct Options {
    std::wstring builder;
    fs::path scratch;
    std::wstring mode;
    std::wstring ninja;  // empty: no comparison with ninja
    int units = 200;
    int repetitions = 3;
    // A whole build takes seconds, and its figure is a small difference of
    // two large times that each move by a few percent: more repetitions.
    int wholeBuildRepetitions = 7;  // --repetitions sets both
    std::vector<int> jobs{2, 8, 16, 70};
};

constexpr int compileMs = 200;
constexpr int compileStartPercent = 20;  // the compile step's first progress line
constexpr int compileEndPercent = 70;    // its line once the last unit is done

// Seconds of one job count's runs, in repetition order.
struct SchedulingFigures {
    std::vector<double> builder;
    std::vector<double> ninja;  // first compiler start to last end, from ninja's log
    std::vector<double> reference;
};

// Wine now and then refuses a process start for no reason it gives; ninja
// then stops ("CreateProcess: Internal error"), and so does a scheduler once
// its own tries are used up. Such a run is made again, up to this often.
constexpr int runAttempts = 3;

bool startRefused(const std::string& output) {
    return output.find("CreateProcess") != std::string::npos || output.find("(error 1359)") != std::string::npos;
}

struct ReplayRun {
    double seconds = -1;  // -1 when it failed
    std::string output;
};

// The bare scheduler runs in a process of its own, started as the builder
// and ninja are: with the console it then has (this program may have none),
// its compilers share that console, as theirs do, instead of each bringing a
// console host process of its own.
ReplayRun replayInItsOwnProcess(const fs::path& root, int jobs) {
    FinishedChild replay = runChild({executablePath().wstring(), L"--replay", root.wstring(), std::to_wstring(jobs)},
                                    L"", L"", 0, pollMs);
    ReplayRun run;
    if (replay.exitCode != 0 || std::sscanf(replay.output.c_str(), "%lf", &run.seconds) != 1) run.seconds = -1;
    run.output = std::move(replay.output);
    return run;
}

// Makes the compile runs' objects anew with build (which returns its failure,
// empty when none, and its output) until they are right or the failure was
// not a refused start. Returns what is wrong, empty when nothing is.
template <class Build>
std::string buildUntilNoStartIsRefused(const char* name, const CompileRuns& compile, Build build) {
    std::string problem;
    for (int attempt = 1; attempt <= runAttempts; ++attempt) {
        removeObjects(compile);
        const auto [failure, output] = build();
        problem = failure.empty() ? checkObjects(compile) : failure;
        if (problem.empty() || !startRefused(output)) break;
        std::printf("  (%s: Wine refused a start; run again)", name);
    }
    return problem;
}

// builder_bench.exe --replay <root> <jobs>: the compile runs of the last
// build in root, remade by the bare scheduler; prints its seconds.
int replayMain(const fs::path& root, int jobs) {
    try {
        const CompileRuns compile = compileRunsOf(root);
        std::printf("%.3f\n", replayBare(compile, jobs));
        return 0;
    } catch (const std::exception& error) {
        std::printf("%s\n", error.what());
        return 1;
    }
}

// One builder build, then the same compiler runs under ninja and under the
// bare scheduler. False when any of them failed.
bool scheduleOnce(const Options& options, const fs::path& root, int jobs, SchedulingFigures& figures) {
    const fs::path compilers = testing::programFolder(root, "gcc");
    testing::clearTraces(compilers);
    const BuilderRun build = runBuilder(options.builder, root, {L"--jobs", std::to_wstring(jobs), L"--keep-work"});
    const double first = build.firstAt(compileStartPercent);
    const double last = build.firstAt(compileEndPercent);
    if (build.exitCode != 0 || first < 0 || last < 0) {
        std::printf("  jobs %d: build failed (exit %lu) %s\n", jobs, build.exitCode, build.error().c_str());
        return false;
    }
    figures.builder.push_back(last - first);
    std::printf("  jobs %2d: builder %6.2f s", jobs, last - first);

    const CompileRuns compile = compileRunsOf(root);
    if (!options.ninja.empty()) {
        NinjaRun ninja;
        const std::string problem = buildUntilNoStartIsRefused("ninja", compile, [&] {
            ninja = runNinja(options.ninja, compile, options.scratch / "ninja", jobs);
            return std::pair(ninja.exitCode != 0 ? "exit " + std::to_string(ninja.exitCode) : "", ninja.output);
        });
        if (!problem.empty()) {
            std::printf("\n  ninja build wrong: %s\n%s\n", problem.c_str(), ninja.output.c_str());
            return false;
        }
        figures.ninja.push_back(ninja.span);
        std::printf("  ninja %6.2f s (process %.2f s)", ninja.span, ninja.seconds);
    }
    ReplayRun replay;
    const std::string problem = buildUntilNoStartIsRefused("reference", compile, [&] {
        replay = replayInItsOwnProcess(root, jobs);
        return std::pair(replay.seconds < 0 ? "it failed: " + replay.output : "", replay.output);
    });
    if (!problem.empty()) {
        std::printf("\n  reference build wrong: %s\n", problem.c_str());
        return false;
    }
    const double reference = replay.seconds;
    figures.reference.push_back(reference);
    std::printf("  reference %6.2f s  (%zu runs)\n", reference, compile.runs.size());
    std::fflush(stdout);
    return true;
}

bool scheduling(const Options& options) {
    testing::KitOptions kit;
    kit.compileUnits = options.units;
    kit.control = {"gcc.delay_ms=" + std::to_string(compileMs), "QuellmarkVantorel.capture_delay_ms=0"};
    const fs::path root = options.scratch / "scheduling";
    fs::remove_all(root);
    testing::writeKit(root, kit);
    std::printf("compile step: %d units, stand-in compiler %d ms each, %d repetitions, job counts interleaved\n",
                options.units, compileMs, options.repetitions);

    std::map<int, SchedulingFigures> figures;
    bool ok = true;
    for (int repetition = 1; repetition <= options.repetitions; ++repetition) {
        std::printf("repetition %d\n", repetition);
        for (const int jobs : options.jobs) ok = scheduleOnce(options, root, jobs, figures[jobs]) && ok;
    }
    fs::remove_all(root);
    if (!ok) return false;

    std::printf("seconds, minimum / median of %d:\n", options.repetitions);
    std::printf("  jobs  ideal  builder        ninja          reference      builder/ninja  reference/builder  ideal/builder\n");
    for (const int jobs : options.jobs) {
        const SchedulingFigures& f = figures[jobs];
        const double ideal = ((options.units + jobs - 1) / jobs) * compileMs / 1000.0;
        const double builder = median(f.builder);
        const double ninja = median(f.ninja);
        const double reference = median(f.reference);
        std::printf("  %4d %6.2f  %6.2f/%6.2f  %6.2f/%6.2f  %6.2f/%6.2f  %13.3f  %17.3f  %13.3f\n", jobs, ideal,
                    minimum(f.builder), builder, minimum(f.ninja), ninja, minimum(f.reference), reference,
                    f.ninja.empty() ? 0.0 : builder / ninja, reference / builder, ideal / builder);
    }
    if (options.ninja.empty()) std::printf("  (no ninja.exe given: builder / ninja not measured)\n");
    for (const int jobs : options.jobs) {
        const SchedulingFigures& f = figures[jobs];
        const double builder = median(f.builder);
        const std::string at = ", " + std::to_string(jobs) + " jobs (medians)";
        if (!f.ninja.empty()) {
            const double ratio = builder / median(f.ninja);
            printResult("compile step / ninja" + at, "<= 1.10", formatted("%.3f", ratio), ratio <= 1.1);
        }
        const double ratio = median(f.reference) / builder;
        printResult("bare reference / compile step" + at, ">= 0.95", formatted("%.3f", ratio), ratio >= 0.95);
    }
    return true;
}

double secondsOf(const std::string& systemTime) { return static_cast<double>(std::stoull(systemTime)) / 1e7; }

// Length of the union of intervals.
double coveredSeconds(std::vector<std::pair<double, double>> intervals) {
    std::sort(intervals.begin(), intervals.end());
    double covered = 0;
    double reached = -1e300;
    for (const auto& [from, to] : intervals) {
        const double begin = std::max(from, reached);
        if (to > begin) covered += to - begin;
        reached = std::max(reached, to);
    }
    return covered;
}

// What Wine spends starting and ending one process beyond the program's own
// run: the stand-in compiler started as the builder starts a tool, with no
// arguments (it traces itself and fails at once), less its traced run.
double processStartCost(const fs::path& root) {
    const fs::path folder = testing::programFolder(root, "gcc");
    std::vector<double> costs;
    for (int i = 0; i < 7; ++i) {
        testing::clearTraces(folder);
        ChildProcess child;
        const auto start = Clock::now();
        child.start({(folder / "gcc.exe").wstring()}, folder.wstring(), L"", true, 0);
        while (WaitForSingleObject(child.process(), 1) == WAIT_TIMEOUT) child.readAvailable();
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        const std::vector<testing::Trace> traces = testing::readTraces(folder, "gcc");
        if (traces.size() == 1 && !traces[0].note("ended").empty()) {
            costs.push_back(wall - (secondsOf(traces[0].note("ended")) - secondsOf(traces[0].note("started"))));
        }
    }
    testing::clearTraces(folder);
    return median(costs);
}

struct ToolTime {
    double own = 0;          // the traced runs, overlaps counted once
    double withStarts = 0;   // the same with each run's process start before it
    size_t traced = 0;
};

// The traced runs of the tools (start and end, in seconds). The game of
// the first start is ended by the builder once its captures are complete,
// so it notes no end; its own work after its start (a few small files)
// counts as the builder's.
std::vector<std::pair<double, double>> tracedRuns(const fs::path& root) {
    std::vector<std::pair<double, double>> runs;
    for (const char* stem : testing::standinStems) {
        for (const testing::Trace& trace : testing::readTraces(testing::programFolder(root, stem), stem)) {
            const double started = secondsOf(trace.note("started"));
            const std::string ended = trace.note("ended");
            runs.emplace_back(started, ended.empty() ? started : secondsOf(ended));
        }
    }
    return runs;
}

ToolTime toolTime(const std::vector<std::pair<double, double>>& runs, double startCost) {
    std::vector<std::pair<double, double>> withStarts;
    for (const auto& [started, end] : runs) withStarts.emplace_back(started - startCost, end);
    return {coveredSeconds(runs), coveredSeconds(withStarts), runs.size()};
}

// One whole build between two hashes of its disc, cut into its parts.
struct WholeBuild {
    BuilderRun run;
    double hash = 0;       // sha256File of the disc: the mean of one just before and one just after the build
    double startCost = 0;  // one process start and end, measured the same way
    ToolTime tools;
    double starts = 0;  // process starts of the builder and its tools, where they do not overlap a tool's run
    double added = 0;   // the rest: what the builder itself adds
    size_t toolRuns = 0;
};

WholeBuild wholeBuild(const Options& options, const testing::KitInfo& info) {
    WholeBuild build;
    build.startCost = processStartCost(info.root);
    for (const char* stem : testing::standinStems) {
        testing::clearTraces(testing::programFolder(info.root, stem));
    }
    auto start = Clock::now();
    sha256File(info.discImage, {});
    build.hash = std::chrono::duration<double>(Clock::now() - start).count();
    build.run = runBuilder(options.builder, info.root, {});
    start = Clock::now();
    sha256File(info.discImage, {});
    build.hash = (build.hash + std::chrono::duration<double>(Clock::now() - start).count()) / 2;
    if (build.run.exitCode != 0) return build;
    const std::vector<std::pair<double, double>> runs = tracedRuns(info.root);
    build.startCost = (build.startCost + processStartCost(info.root)) / 2;
    build.tools = toolTime(runs, build.startCost);
    build.toolRuns = loggedCommands(info.root).size();
    // The builder's own start and end cost as much as a tool's.
    build.starts = build.tools.withStarts - build.tools.own + build.startCost;
    build.added = build.run.seconds - build.hash - build.tools.own - build.starts;
    return build;
}

bool overhead(const Options& options) {
    testing::KitOptions kit;
    kit.discSize = 312076ull * 2352;  // 734,002,752 bytes, the size of a full disc
    kit.control = {"QuellmarkVantorel.capture_delay_ms=0"};
    const fs::path root = options.scratch / "overhead";
    fs::remove_all(root);
    const testing::KitInfo info = testing::writeKit(root, kit);

    sha256File(info.discImage, {});  // every measurement reads from the warm page cache
    std::printf("whole build, %.0f MB disc, instant stand-ins; one process start and end measured around each build\n",
                static_cast<double>(info.discSize) / 1e6);
    std::printf("  wall s  sha256File s  tools s  one start s  process starts s  builder adds s  / sha256File"
                "  starts counted as the builder's\n");
    std::vector<double> ratios, ratiosIncludingStarts;
    SIZE_T peak = 0;
    for (int repetition = 0; repetition < options.wholeBuildRepetitions; ++repetition) {
        const WholeBuild build = wholeBuild(options, info);
        if (build.run.exitCode != 0) {
            std::printf("whole build failed (exit %lu) %s\n", build.run.exitCode, build.run.error().c_str());
            return false;
        }
        const double includingStarts = build.added + build.starts;
        ratios.push_back(build.added / build.hash);
        ratiosIncludingStarts.push_back(includingStarts / build.hash);
        peak = std::max(peak, build.run.peakWorkingSet);
        std::printf("  %6.2f  %12.2f  %7.2f  %11.3f  %16.2f  %14.2f  %11.3f  %.2f s = %.3f\n", build.run.seconds,
                    build.hash, build.tools.own, build.startCost, build.starts, build.added, build.added / build.hash,
                    includingStarts, includingStarts / build.hash);
        std::printf("    %zu tool runs logged, %zu traced (a run whose process id was used again loses its trace;\n"
                    "    its time then counts as the builder's); seconds from the builder's start by progress percent:",
                    build.toolRuns, build.tools.traced);
        for (const int percent : {0, 10, 13, 20, 71, 76, 87, 100}) std::printf(" %d%%:%.2f", percent, build.run.firstAt(percent));
        std::printf("\n");
    }
    const double ratio = median(ratios);
    const double ratioIncludingStarts = median(ratiosIncludingStarts);
    printResult("whole build: builder's own time / sha256File of the disc (median)", "<= 0.10", formatted("%.3f", ratio),
                ratio <= 0.10);
    printResult("whole build: the same, process starts counted as the builder's", "<= 0.10",
                formatted("%.3f", ratioIncludingStarts), ratioIncludingStarts <= 0.10);

    const double mib = 1024.0 * 1024.0;
    const double game = static_cast<double>(fs::file_size(root / "game" / "QuellmarkVantorel.exe")) / mib;
    const double peakMib = static_cast<double>(peak) / mib;
    printResult("builder peak working set (64 MiB + the game program)", formatted("< %.1f MiB", 64 + game),
                formatted("%.1f MiB", peakMib), peakMib < 64 + game);
    fs::remove_all(root);
    return true;
}

std::vector<int> numberList(const std::wstring& text) {
    std::vector<int> numbers;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find(L',', at);
        if (end == std::wstring::npos) end = text.size();
        numbers.push_back(std::stoi(text.substr(at, end - at)));
        at = end + 1;
    }
    return numbers;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 4 && std::wstring(argv[1]) == L"--replay") return replayMain(argv[2], std::stoi(argv[3]));
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: builder_bench <QuellmarkBuilder.exe> <scratch folder> [scheduling|overhead]\n"
                     "                     [--ninja <ninja.exe>] [--units <n>] [--repetitions <n>] [--jobs <n,n,...>]\n");
        return 2;
    }
    Options options;
    options.builder = argv[1];
    options.scratch = fs::absolute(argv[2]);
    for (int i = 3; i < argc; ++i) {
        const std::wstring argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == L"--ninja" && hasValue) options.ninja = argv[++i];
        else if (argument == L"--units" && hasValue) options.units = std::stoi(argv[++i]);
        else if (argument == L"--repetitions" && hasValue) {
            options.repetitions = std::stoi(argv[++i]);
            options.wholeBuildRepetitions = options.repetitions;
        } else if (argument == L"--jobs" && hasValue) options.jobs = numberList(argv[++i]);
        else options.mode = argument;
    }
    fs::create_directories(options.scratch);
    bool ok = true;
    try {
        if (options.mode.empty() || options.mode == L"scheduling") ok = scheduling(options) && ok;
        if (options.mode.empty() || options.mode == L"overhead") ok = overhead(options) && ok;
    } catch (const std::exception& error) {
        std::printf("benchmark failed: %s\n", error.what());
        ok = false;
    }
    return ok ? 0 : 1;
}
