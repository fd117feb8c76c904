// Builder benchmarks against kit installations, each measured against a
// reference taken in the same run:
//   scheduling  200 compile units of a stand-in compiler that takes 200 ms,
//               at --jobs 2, 8, 16 and 70: efficiency = ideal time
//               (ceil(units / jobs) x 200 ms) / measured compile-step time,
//               the step timed from its first to its last progress line
//               (goal >= 0.95). Starting a process costs far more under
//               Wine than on Windows, so the same compiler runs are also
//               timed under a bare reference scheduler in this program:
//               reference / builder shows what the builder adds;
//   overhead    a whole build with instant stand-ins and a 700 MB disc
//               image: builder wall time / sha256File time of that image
//               (goal <= 1.3), and the builder's peak memory (goal under
//               64 MiB plus the size of the game program).
//
//   builder_bench.exe <QuellmarkBuilder.exe> <scratch folder> [scheduling|overhead]
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/child_process.h"
#include "common/sha256.h"
#include "common/text.h"
#include "tests/support/kit.h"
#include "tests/support/traces.h"

namespace {

namespace fs = std::filesystem;
using namespace quellmark;
using Clock = std::chrono::steady_clock;

struct TimedLine {
    double seconds;  // since the builder was started
    std::string text;
};

struct BuilderRun {
    DWORD exitCode = 1;
    double seconds = 0;
    std::vector<TimedLine> lines;
    PROCESS_MEMORY_COUNTERS memory{};  // read after the builder ended
    PROCESS_MEMORY_COUNTERS sampled{};  // the largest figures read while it ran
};

// Runs the builder on an installation, timing each output line as it
// arrives (the pipe is polled every millisecond).
BuilderRun runBuilder(const std::wstring& builder, const fs::path& root, const std::vector<std::wstring>& extra) {
    ArgumentList arguments{builder, L"--root", root.wstring(), L"--log", (root / "build.log").wstring()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    BuilderRun run;
    ChildProcess child;
    const auto start = Clock::now();
    child.start(arguments, L"", L"", true, 0);
    std::string pending;
    auto collect = [&] {
        pending += child.readAvailable();
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            std::string line = pending.substr(0, end);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            run.lines.push_back({std::chrono::duration<double>(Clock::now() - start).count(), line});
        }
    };
    while (WaitForSingleObject(child.process(), 1) == WAIT_TIMEOUT) {
        collect();
        PROCESS_MEMORY_COUNTERS now{};
        now.cb = sizeof now;
        if (GetProcessMemoryInfo(child.process(), &now, sizeof now)) {
            run.sampled.PeakWorkingSetSize = std::max({run.sampled.PeakWorkingSetSize, now.PeakWorkingSetSize, now.WorkingSetSize});
            run.sampled.PeakPagefileUsage = std::max({run.sampled.PeakPagefileUsage, now.PeakPagefileUsage, now.PagefileUsage});
        }
    }
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    collect();
    GetExitCodeProcess(child.process(), &run.exitCode);
    run.memory.cb = sizeof run.memory;
    GetProcessMemoryInfo(child.process(), &run.memory, sizeof run.memory);
    return run;
}

double lineTime(const BuilderRun& run, const std::string& prefix) {
    for (const TimedLine& line : run.lines) {
        if (line.text.rfind(prefix, 0) == 0) return line.seconds;
    }
    return -1;
}

// The same compiler runs as the builder made, `jobs` at a time, started by
// the simplest possible scheduler (output to the null device, a 1 ms poll).
double referenceSchedule(const std::vector<testing::Trace>& runs, int jobs) {
    const auto start = Clock::now();
    std::vector<std::unique_ptr<ChildProcess>> running;
    size_t next = 0;
    while (next < runs.size() || !running.empty()) {
        while (static_cast<int>(running.size()) < jobs && next < runs.size()) {
            ArgumentList arguments;
            for (const std::string& argument : runs[next].args) arguments.push_back(utf8ToWide(argument));
            running.push_back(std::make_unique<ChildProcess>());
            running.back()->start(arguments, utf8ToWide(runs[next].cwd), L"", false, BELOW_NORMAL_PRIORITY_CLASS);
            ++next;
        }
        std::erase_if(running, [](const std::unique_ptr<ChildProcess>& child) {
            return WaitForSingleObject(child->process(), 0) != WAIT_TIMEOUT;
        });
        Sleep(1);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool scheduling(const std::wstring& builder, const fs::path& scratch) {
    constexpr int units = 200;
    constexpr double compileSeconds = 0.2;
    bool ok = true;
    std::printf("compile scheduling: %d units, stand-in compiler %.0f ms each\n", units, compileSeconds * 1000);
    std::printf("  jobs   ideal s  builder s  efficiency (goal >= 0.95)  reference s  reference / builder\n");
    for (const int jobs : {2, 8, 16, 70}) {
        testing::KitOptions options;
        options.compileUnits = units;
        options.control = {"gcc.delay_ms=200", "QuellmarkVantorel.capture_delay_ms=0"};
        const fs::path root = scratch / ("scheduling-" + std::to_string(jobs));
        fs::remove_all(root);
        testing::writeKit(root, options);
        const BuilderRun run = runBuilder(builder, root, {L"--jobs", std::to_wstring(jobs), L"--keep-work"});
        const double first = lineTime(run, "PROGRESS 20 Compiling the game (" + std::to_string(units) + " parts");
        const double last = lineTime(run, "PROGRESS 70 Compiling the game (" + std::to_string(units) + " of");
        const double ideal = ((units + jobs - 1) / jobs) * compileSeconds;
        if (run.exitCode != 0 || first < 0 || last < 0) {
            std::printf("  %4d   build failed (exit %lu)\n", jobs, run.exitCode);
            ok = false;
            continue;
        }
        const fs::path compilers = testing::programFolder(root, "gcc");
        const std::vector<testing::Trace> runs = testing::readTraces(compilers, "gcc");
        testing::clearTraces(compilers);
        const double reference = referenceSchedule(runs, jobs);
        std::printf("  %4d  %8.2f  %9.2f  %10.3f  %21.2f  %19.3f\n", jobs, ideal, last - first, ideal / (last - first),
                    reference, reference / (last - first));
        fs::remove_all(root);
    }
    return ok;
}

bool overhead(const std::wstring& builder, const fs::path& scratch) {
    testing::KitOptions options;
    options.discSize = 312076ull * 2352;  // 734,002,752 bytes, the size of a full disc
    options.control = {"QuellmarkVantorel.capture_delay_ms=0"};
    const fs::path root = scratch / "overhead";
    fs::remove_all(root);
    const testing::KitInfo kit = testing::writeKit(root, options);

    sha256File(kit.discImage, {});  // both measurements read from the warm page cache
    auto start = Clock::now();
    sha256File(kit.discImage, {});
    const double hashSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    const BuilderRun run = runBuilder(builder, root, {});
    start = Clock::now();
    sha256File(kit.discImage, {});
    const double hashAgain = std::chrono::duration<double>(Clock::now() - start).count();
    const double reference = (hashSeconds + hashAgain) / 2;
    if (run.exitCode != 0) {
        std::printf("whole build failed (exit %lu)\n", run.exitCode);
        return false;
    }
    std::printf("whole build, %.0f MB disc, instant stand-ins\n", static_cast<double>(kit.discSize) / 1e6);
    std::printf("  sha256File alone     %6.2f s (%.2f s and %.2f s)\n", reference, hashSeconds, hashAgain);
    std::printf("  builder wall time    %6.2f s (disc verified after %.2f s)\n", run.seconds,
                lineTime(run, "PROGRESS 10 "));
    std::printf("  ratio builder / hash %6.3f (goal <= 1.3)\n", run.seconds / reference);
    std::printf("  where the time went (seconds from the builder's start):");
    for (const char* step : {"PROGRESS 0 ", "PROGRESS 10 ", "PROGRESS 13 ", "PROGRESS 20 ", "PROGRESS 71 ", "PROGRESS 76 ",
                             "PROGRESS 87 ", "PROGRESS 100 "}) {
        std::printf(" %s%.2f", step + 9, lineTime(run, step));
    }
    std::printf("\n");

    const double mib = 1024.0 * 1024.0;
    const double game = static_cast<double>(fs::file_size(root / "game" / "QuellmarkVantorel.exe")) / mib;
    std::printf("builder memory on that build\n");
    std::printf("  after it ended:  peak working set %6.1f MiB, peak pagefile usage %6.1f MiB\n",
                static_cast<double>(run.memory.PeakWorkingSetSize) / mib, static_cast<double>(run.memory.PeakPagefileUsage) / mib);
    std::printf("  while it ran:    peak working set %6.1f MiB, peak pagefile usage %6.1f MiB (largest sample)\n",
                static_cast<double>(run.sampled.PeakWorkingSetSize) / mib, static_cast<double>(run.sampled.PeakPagefileUsage) / mib);
    std::printf("  goal                 < %.1f MiB (64 MiB + the %.1f MiB game program)\n", 64 + game, game);
    fs::remove_all(root);
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: builder_bench <QuellmarkBuilder.exe> <scratch folder> [scheduling|overhead]\n");
        return 2;
    }
    const std::wstring which = argc > 3 ? argv[3] : L"";
    const fs::path scratch = fs::absolute(argv[2]);
    fs::create_directories(scratch);
    bool ok = true;
    if (which.empty() || which == L"scheduling") ok = scheduling(argv[1], scratch) && ok;
    if (which.empty() || which == L"overhead") ok = overhead(argv[1], scratch) && ok;
    return ok ? 0 : 1;
}
