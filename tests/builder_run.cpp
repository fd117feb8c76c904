#include "tests/builder_run.h"

#include "tests/support/traces.h"

namespace quellmark::testing {

BuildRun runBuilder(const std::vector<std::wstring>& arguments, const EnvironmentChanges& changes,
                    const std::wstring& program) {
    ArgumentList all{program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    BuildRun run;
    run.process = runCaptured(all, changes, L"", 180000);
    const std::string& output = run.process.output;
    run.everyLineEndsInCrLf = output.empty() || (output.size() >= 2 && output.compare(output.size() - 2, 2, "\r\n") == 0);
    size_t at = 0;
    while (at < output.size()) {
        size_t end = output.find('\n', at);
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        } else {
            run.everyLineEndsInCrLf = false;
        }
        run.lines.push_back(line);
        at = end + 1;
    }
    return run;
}

BuildRun runBuilderOn(const KitInfo& kit, const std::vector<std::wstring>& extra, const EnvironmentChanges& changes) {
    std::vector<std::wstring> arguments{L"--root", kit.root.wstring(), L"--log", (kit.root / "build.log").wstring()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return runBuilder(arguments, changes);
}

std::vector<uint32_t> recordedProcesses(const std::filesystem::path& root) {
    std::vector<uint32_t> pids;
    for (const char* stem : standinStems) {
        for (const Trace& trace : readTraces(programFolder(root, stem), stem)) {
            pids.push_back(trace.pid);
            if (const std::string linger = trace.note("linger"); !linger.empty()) {
                pids.push_back(static_cast<uint32_t>(std::stoul(linger)));
            }
        }
    }
    return pids;
}

std::vector<uint32_t> processesLeft(const std::filesystem::path& root, unsigned waitMs) {
    std::vector<uint32_t> left;
    for (const uint32_t pid : recordedProcesses(root)) {
        if (processIsRunning(pid, waitMs)) left.push_back(pid);
    }
    return left;
}

std::vector<std::string> verifyProgressLines(uint64_t discSize) {
    constexpr uint64_t chunk = 4ull * 1024 * 1024;
    std::vector<std::string> lines;
    int64_t last = -1;
    for (uint64_t done = 0; done < discSize;) {
        done = std::min(done + chunk, discSize);
        const auto step = static_cast<int64_t>(done * 8 / discSize);
        if (step != last) lines.push_back("PROGRESS " + std::to_string(step + 1) + " Verifying your disc image");
        last = step;
    }
    return lines;
}

}  // namespace quellmark::testing
