#include "builder/steps/compile_step.h"

#include <algorithm>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "builder/build_error.h"
#include "builder/build_log.h"
#include "builder/builder_state.h"
#include "builder/recipe_path.h"
#include "builder/steps/compile_jobs.h"
#include "builder/steps/process_exit_waiter.h"
#include "builder/tool_run.h"
#include "builder/toolchain.h"
#include "common/text.h"

namespace quellmark::builder {
namespace {

namespace fs = std::filesystem;

// One compiler in flight. Destroying it ends the compiler's job and closes
// its handles, so a failure anywhere ends every compiler still running.
struct RunningCompile {
    ChildProcess child;
    uint64_t unitIndex = 0;
    std::string output;
    // Declared after child: unregistered before the process handle closes.
    std::unique_ptr<ProcessExitWaiter::Watch> watch;
};

void startUnit(std::list<RunningCompile>& running, const JsonValue& unit, uint64_t unitIndex,
               const std::wstring& environment, const ProcessExitWaiter& waiter) {
    const BuilderState& state = builderState();
    const fs::path source = recipeRelativePath(asString(member(unit, "source")));
    const fs::path object = recipeRelativePath(asString(member(unit, "object")));
    ArgumentList arguments = buildCompilerCommand(asString(member(unit, "profile")));
    arguments.push_back(L"-c");
    arguments.push_back((state.workFolder / L"generated" / source).native());
    arguments.push_back(L"-o");
    arguments.push_back((state.workFolder / L"obj" / object).native());
    logLine("$ " + wideToUtf8(buildCommandLine(arguments)));
    RunningCompile& record = running.emplace_back();
    record.unitIndex = unitIndex;
    record.child.start(arguments, state.workFolder.native(), environment, true, BELOW_NORMAL_PRIORITY_CLASS);
    record.watch = waiter.watch(record.child.process());
}

// The compiler of unit has ended: log its output and prove its object file.
void finishUnit(RunningCompile& record, const JsonValue& unit) {
    record.output += record.child.readAvailable();
    if (!record.output.empty()) logLine(record.output);
    if (processExitCode(record.child.process()) != 0) {
        failBuild("Compiling " + asString(member(unit, "source")) + " failed. See the build log.");
    }
    const std::string& digest = asString(member(unit, "sha256"));
    const fs::path object = builderState().workFolder / L"obj" / recipeRelativePath(asString(member(unit, "object")));
    verifyFileHash(object, digest, "Compiled code");
}

}  // namespace

std::wstring expandProfileArgument(const std::wstring& argument) {
    const BuilderState& state = builderState();
    const std::pair<std::wstring, const fs::path*> tokens[] = {{L"@KIT/", &state.kitFolder},
                                                               {L"@WORK/", &state.workFolder}};
    std::wstring expanded = argument;
    for (const auto& [token, folder] : tokens) {
        const size_t at = expanded.find(token);
        if (at == std::wstring::npos) continue;
        std::wstring relative = expanded.substr(at + token.size());
        std::replace(relative.begin(), relative.end(), L'/', L'\\');
        expanded = expanded.substr(0, at) + (*folder / relative).native();
    }
    return expanded;
}

ArgumentList buildCompilerCommand(const std::string& profileName) {
    ArgumentList arguments{(toolchainBinFolder() / L"gcc.exe").native()};
    const JsonValue& profile = member(member(member(builderState().recipe, "compile"), "profiles"), profileName);
    for (const JsonValue& argument : asArray(profile)) arguments.push_back(expandProfileArgument(utf8ToWide(asString(argument))));
    return arguments;
}

void runCompileStep() {
    const BuilderState& state = builderState();
    const std::vector<JsonValue>& units = asArray(member(member(state.recipe, "compile"), "units"));
    fs::create_directories(state.workFolder / L"obj");
    const std::wstring environment = toolchainEnvironment();
    const int32_t jobs = compileJobCount();
    const auto jobLimit = static_cast<size_t>(jobs);
    logLine("parallel compile jobs: " + std::to_string(jobs));
    const uint64_t total = units.size();
    reportProgress(20, "Compiling the game (" + std::to_string(total) + " parts, " + std::to_string(jobs) + " at a time)");

    ProcessExitWaiter waiter(jobLimit);
    std::list<RunningCompile> running;
    uint64_t next = 0;
    uint64_t finished = 0;
    std::vector<HANDLE> processes;
    while (finished < total) {
        while (running.size() < jobLimit && next < total) {
            startUnit(running, units[next], next, environment, waiter);
            ++next;
        }
        processes.clear();
        for (const RunningCompile& record : running) processes.push_back(record.child.process());
        waiter.waitForAny(processes, 100);

        // Every pipe is drained on every pass, so no compiler stalls on a full
        // pipe while another one is being waited for.
        for (auto record = running.begin(); record != running.end();) {
            record->output += record->child.readAvailable();
            if (WaitForSingleObject(record->child.process(), 0) == WAIT_TIMEOUT) {
                ++record;
                continue;
            }
            finishUnit(*record, units[record->unitIndex]);
            ++finished;
            reportProgress(static_cast<int32_t>(20 + finished * 50 / total),
                           "Compiling the game (" + std::to_string(finished) + " of " + std::to_string(total) + ")");
            record = running.erase(record);
        }
    }
}

}  // namespace quellmark::builder
