#include "bench/ninja_build.h"

#include <algorithm>
#include <chrono>
#include <climits>

#include "bench/builder_run.h"
#include "common/child_process_set.h"
#include "common/files.h"
#include "common/text.h"

namespace quellmark::bench {
namespace {

namespace fs = std::filesystem;

std::string escapeValue(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '$') escaped += '$';
        escaped += c;
    }
    return escaped;
}

std::string escapePath(const fs::path& path) {
    std::string escaped;
    for (const char c : pathToUtf8(path)) {
        if (c == '$' || c == ' ' || c == ':') escaped += '$';
        escaped += c;
    }
    return escaped;
}

std::string manifest(const CompileRuns& compile, const fs::path& buildFolder) {
    std::string text = "builddir = " + escapeValue(pathToUtf8(buildFolder)) + "\n";
    text += "rule compile\n  command = $cmd\n  description = compile $out\n";
    for (const CompileRun& run : compile.runs) {
        text += "build " + escapePath(run.object) + ": compile " + escapePath(run.source) + "\n";
        text += "  cmd = " + escapeValue(run.commandLine) + "\n";
    }
    return text;
}

// First start and last end in ninja's log ("<start ms>\t<end ms>\t...").
double logSpan(const fs::path& log) {
    long long first = LLONG_MAX;
    long long last = 0;
    for (const std::string& line : splitLines(readFileBytes(log))) {
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        first = std::min(first, std::stoll(line.substr(0, tab)));
        last = std::max(last, std::stoll(line.substr(tab + 1)));
    }
    return first == LLONG_MAX ? 0 : static_cast<double>(last - first) / 1000;
}

}  // namespace

NinjaRun runNinja(const std::wstring& ninja, const CompileRuns& compile, const fs::path& buildFolder, int jobs) {
    fs::remove_all(buildFolder);
    fs::create_directories(buildFolder);
    const fs::path file = buildFolder / "build.ninja";
    writeFileAtomic(file, manifest(compile, buildFolder));

    NinjaRun run;
    const auto start = std::chrono::steady_clock::now();
    // Its compilers inherit its below-normal class, as the builder gives its own.
    FinishedChild child = runChild({ninja, L"-f", file.wstring(), L"-j", std::to_wstring(jobs)}, compile.folder,
                                   compile.environment, BELOW_NORMAL_PRIORITY_CLASS, pollMs);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.output = std::move(child.output);
    run.exitCode = child.exitCode;
    if (fs::exists(buildFolder / ".ninja_log")) run.span = logSpan(buildFolder / ".ninja_log");
    return run;
}

}  // namespace quellmark::bench
