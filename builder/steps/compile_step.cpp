#include "builder/steps/compile_step.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "builder/build_error.h"
#include "builder/recipe_path.h"
#include "builder/steps/compile_jobs.h"
#include "builder/tool_run.h"
#include "builder/toolchain.h"
#include "common/child_process_set.h"
#include "common/text.h"

namespace quellmark::builder {
namespace {

namespace fs = std::filesystem;

// The set wakes at least this often to drain the compilers' pipes.
constexpr DWORD compilePassMs = 100;

// Starts the compiler of units[index], tagged with its index.
void startUnit(BuildContext& context, ProcessSet& compilers, const JsonValue& unit, uint64_t index,
               const std::wstring& environment) {
    ArgumentList arguments = buildCompilerCommand(context, asString(member(unit, "profile")));
    const fs::path source = recipeRelativePath(asString(member(unit, "source")));
    const fs::path object = recipeRelativePath(asString(member(unit, "object")));
    arguments.push_back(L"-c");
    arguments.push_back((context.workFolder / L"generated" / source).native());
    arguments.push_back(L"-o");
    arguments.push_back((context.workFolder / L"obj" / object).native());
    context.logLine("$ " + wideToUtf8(buildCommandLine(arguments)));
    compilers.start(index, arguments, context.workFolder.native(), environment, BELOW_NORMAL_PRIORITY_CLASS);
}

// The compiler of unit has ended: log its output and prove its object file.
void finishUnit(BuildContext& context, const FinishedChild& compiler, const JsonValue& unit) {
    if (!compiler.output.empty()) context.logLine(compiler.output);
    if (compiler.exitCode != 0) {
        failBuild("Compiling " + asString(member(unit, "source")) + " failed. See the build log.");
    }
    const std::string& digest = asString(member(unit, "sha256"));
    const fs::path object = context.workFolder / L"obj" / recipeRelativePath(asString(member(unit, "object")));
    verifyFileHash(object, digest, "Compiled code");
}

}  // namespace

std::wstring expandProfileArgument(const BuildContext& context, const std::wstring& argument) {
    const std::pair<std::wstring, const fs::path*> tokens[] = {{L"@KIT/", &context.kitFolder},
                                                               {L"@WORK/", &context.workFolder}};
    std::wstring expanded = argument;
    for (const auto& [token, folder] : tokens) {
        const size_t at = expanded.find(token);
        if (at == std::wstring::npos) continue;
        std::wstring relative = expanded.substr(at + token.size());
        // Like every path the recipe names, it stays below its folder.
        recipeRelativePath(wideToUtf8(relative));
        std::replace(relative.begin(), relative.end(), L'/', L'\\');
        expanded = expanded.substr(0, at) + (*folder / relative).native();
    }
    return expanded;
}

ArgumentList buildCompilerCommand(const BuildContext& context, const std::string& profileName) {
    ArgumentList arguments{(toolchainBinFolder(context) / L"gcc.exe").native()};
    const JsonValue& profile = member(member(member(context.recipe, "compile"), "profiles"), profileName);
    for (const JsonValue& argument : asArray(profile)) {
        arguments.push_back(expandProfileArgument(context, utf8ToWide(asString(argument))));
    }
    return arguments;
}

void runCompileStep(BuildContext& context) {
    const std::vector<JsonValue>& units = asArray(member(member(context.recipe, "compile"), "units"));
    fs::create_directories(context.workFolder / L"obj");
    const std::wstring environment = toolchainEnvironment(context);
    const int32_t jobs = compileJobCount(context.jobCount);
    const auto jobLimit = static_cast<size_t>(jobs);
    context.logLine("parallel compile jobs: " + std::to_string(jobs));
    const uint64_t total = units.size();
    context.progress.reportStart("Compiling the game (" + std::to_string(total) + " parts, " + std::to_string(jobs) +
                                 " at a time)");

    // A failure anywhere destroys the set, which ends every compiler still running.
    ProcessSet compilers(jobLimit);
    uint64_t next = 0;
    uint64_t finished = 0;
    while (finished < total) {
        while (compilers.size() < jobLimit && next < total) {
            startUnit(context, compilers, units[next], next, environment);
            ++next;
        }
        for (const FinishedChild& compiler : compilers.wait(compilePassMs)) {
            finishUnit(context, compiler, units[compiler.tag]);
            ++finished;
            context.progress.report(finished, total,
                                    "Compiling the game (" + std::to_string(finished) + " of " + std::to_string(total) + ")");
        }
    }
}

}  // namespace quellmark::builder
