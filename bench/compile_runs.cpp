#include "bench/compile_runs.h"

#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>

#include "common/files.h"
#include "common/json.h"
#include "common/sha256.h"
#include "common/text.h"
#include "bench/builder_run.h"
#include "tests/support/kit.h"
#include "tests/support/traces.h"

namespace quellmark::bench {
namespace {

namespace fs = std::filesystem;

ArgumentList splitCommandLine(const std::string& commandLine) {
    int count = 0;
    wchar_t** split = CommandLineToArgvW(utf8ToWide(commandLine).c_str(), &count);
    if (split == nullptr) throw std::runtime_error("cannot split " + commandLine);
    ArgumentList arguments(split, split + count);
    LocalFree(split);
    return arguments;
}

// The argument after the first `option`, or empty.
std::wstring optionValue(const ArgumentList& arguments, const std::wstring& option) {
    for (size_t i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == option) return arguments[i + 1];
    }
    return {};
}

}  // namespace

CompileRuns compileRunsOf(const fs::path& root) {
    std::vector<CompileRun> logged;
    for (const std::string& command : loggedCommands(root)) {
        CompileRun run{command, splitCommandLine(command), {}, {}, {}};
        run.source = optionValue(run.arguments, L"-c");
        run.object = optionValue(run.arguments, L"-o");
        if (!run.source.empty() && !run.object.empty()) logged.push_back(std::move(run));
    }

    CompileRuns compile;
    const JsonValue recipe = parseJsonDocument(readFileBytes(root / "kit" / "recipe.json"));
    for (const JsonValue& unit : asArray(member(member(recipe, "compile"), "units"))) {
        const std::wstring object = L"\\obj\\" + fs::path(utf8ToWide(asString(member(unit, "object")))).make_preferred().native();
        auto run = std::find_if(logged.begin(), logged.end(), [&](const CompileRun& candidate) {
            return candidate.object.native().ends_with(object);
        });
        if (run == logged.end()) throw std::runtime_error("the build log has no compile of " + wideToUtf8(object));
        run->sha256 = asString(member(unit, "sha256"));
        compile.runs.push_back(*run);
    }

    const std::vector<testing::Trace> traces = testing::readTraces(testing::programFolder(root, "gcc"), "gcc");
    if (traces.empty()) throw std::runtime_error("the compiler left no trace");
    compile.folder = utf8ToWide(traces.front().cwd);
    for (const std::string& entry : traces.front().env) compile.environment += utf8ToWide(entry) + L'\0';
    compile.environment += L'\0';
    return compile;
}

void removeObjects(const CompileRuns& compile) {
    for (const CompileRun& run : compile.runs) fs::remove(run.object);
}

std::string checkObjects(const CompileRuns& compile) {
    for (const CompileRun& run : compile.runs) {
        if (!fs::exists(run.object)) return pathToUtf8(run.object.filename()) + " is missing";
        if (sha256File(run.object, {}) != run.sha256) return pathToUtf8(run.object.filename()) + " differs from the recipe";
    }
    return {};
}

double replayBare(const CompileRuns& compile, int jobs) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::unique_ptr<ChildProcess>> running;
    std::vector<HANDLE> processes;
    size_t next = 0;
    while (next < compile.runs.size() || !running.empty()) {
        while (static_cast<int>(running.size()) < jobs && next < compile.runs.size()) {
            running.push_back(std::make_unique<ChildProcess>());
            running.back()->start(compile.runs[next].arguments, compile.folder, compile.environment, false,
                                  BELOW_NORMAL_PRIORITY_CLASS);
            ++next;
        }
        processes.clear();
        for (const auto& child : running) processes.push_back(child->process());
        if (processes.size() <= MAXIMUM_WAIT_OBJECTS) {
            WaitForMultipleObjects(static_cast<DWORD>(processes.size()), processes.data(), FALSE, INFINITE);
        } else {
            Sleep(1);
        }
        std::erase_if(running, [](const std::unique_ptr<ChildProcess>& child) {
            return WaitForSingleObject(child->process(), 0) != WAIT_TIMEOUT;
        });
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace quellmark::bench
