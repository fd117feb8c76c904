#include "builder/tool_run.h"

#include "builder/build_error.h"
#include "common/child_process_set.h"
#include "common/sha256.h"
#include "common/text.h"

namespace quellmark::builder {
namespace {

// How often a running tool's pipe is drained, so a talkative tool never blocks on a full pipe.
constexpr DWORD toolPassMs = 50;

}  // namespace

std::string runTool(BuildContext& context, const ArgumentList& arguments, const std::wstring& environment,
                    const std::string& label, ToolOutput keep) {
    context.logLine("$ " + wideToUtf8(buildCommandLine(arguments)));
    std::string kept;
    const auto take = [&](const std::string& piece) {
        context.log.append(piece);
        if (keep == ToolOutput::Keep) kept += piece;
    };
    // Whatever the tool leaves running is ended with it, whether it failed or not.
    ProcessSet set;
    set.start(0, arguments, context.workFolder.native(), environment, 0);
    std::vector<FinishedChild> finished;
    while ((finished = set.wait(toolPassMs)).empty()) take(set.takeOutput(0));
    take(finished.front().output);
    context.logLine("");
    const DWORD exitCode = finished.front().exitCode;
    if (exitCode != 0) failBuild(label + " failed (exit " + std::to_string(exitCode) + "). See the build log.");
    return kept;
}

void verifyFileHash(const std::filesystem::path& path, const std::string& expected, const std::string& label) {
    const std::string name = pathToUtf8(path.filename());
    if (!std::filesystem::exists(path)) failBuild(label + " is missing: " + name);
    if (sha256File(path, {}) != expected) failBuild(label + " does not match the tested release (" + name + ").");
}

}  // namespace quellmark::builder
