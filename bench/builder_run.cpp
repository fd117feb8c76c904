#include "bench/builder_run.h"

#include <psapi.h>

#include <algorithm>
#include <chrono>

#include "common/child_process.h"
#include "common/files.h"
#include "common/text.h"

namespace quellmark::bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double BuilderRun::firstAt(int percent) const {
    for (const TimedLine& timed : lines) {
        if (timed.line.percent == percent) return timed.seconds;
    }
    return -1;
}

std::string BuilderRun::error() const {
    for (const TimedLine& timed : lines) {
        if (timed.line.percent < 0) return timed.line.text;
    }
    return {};
}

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
            if (auto line = parseBuildLine(pending.substr(0, end))) {
                run.lines.push_back({std::chrono::duration<double>(Clock::now() - start).count(), *line});
            }
        }
    };
    auto sampleMemory = [&] {
        PROCESS_MEMORY_COUNTERS memory{};
        memory.cb = sizeof memory;
        if (GetProcessMemoryInfo(child.process(), &memory, sizeof memory)) {
            run.peakWorkingSet = std::max({run.peakWorkingSet, memory.PeakWorkingSetSize, memory.WorkingSetSize});
        }
    };
    while (WaitForSingleObject(child.process(), pollMs) == WAIT_TIMEOUT) {
        collect();
        sampleMemory();
    }
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    collect();
    sampleMemory();
    run.exitCode = processExitCode(child.process());
    return run;
}

std::vector<std::string> loggedCommands(const fs::path& root) {
    std::vector<std::string> commands;
    for (const std::string& line : splitLines(readFileBytes(root / "build.log"))) {
        if (line.rfind("$ ", 0) == 0) commands.push_back(line.substr(2));
    }
    return commands;
}

}  // namespace quellmark::bench
