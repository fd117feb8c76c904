#include "builder/tool_run.h"

#include "builder/build_error.h"
#include "builder/build_log.h"
#include "builder/builder_state.h"
#include "common/sha256.h"
#include "common/text.h"

namespace quellmark::builder {

std::string runTool(const ArgumentList& arguments, const std::wstring& environment, const std::string& label) {
    logLine("$ " + wideToUtf8(buildCommandLine(arguments)));
    ChildProcess tool;
    tool.start(arguments, builderState().workFolder.native(), environment, true, 0);
    // Drain on every pass so a talkative tool never blocks on a full pipe. The
    // pipe holds only a few kilobytes: a tool that filled it waits for us, so
    // the pause between passes comes only after a pass that found it empty.
    std::string output;
    while (WaitForSingleObject(tool.process(), 0) == WAIT_TIMEOUT) {
        const std::string piece = tool.readAvailable();
        output += piece;
        if (piece.empty()) WaitForSingleObject(tool.process(), 50);
    }
    output += tool.readAvailable();
    logLine(output);

    const DWORD exitCode = processExitCode(tool.process());
    if (exitCode != 0) {
        // The tool object ends its job, and with it any background process, while the error propagates.
        failBuild(label + " failed (exit " + std::to_string(exitCode) + "). See the build log.");
    }
    tool.terminate();
    tool.closeHandles();
    return output;
}

void verifyFileHash(const std::filesystem::path& path, const std::string& expected, const std::string& label) {
    const std::string name = pathToUtf8(path.filename());
    if (!std::filesystem::exists(path)) failBuild(label + " is missing: " + name);
    if (sha256File(path, {}) != expected) failBuild(label + " does not match the tested release (" + name + ").");
}

}  // namespace quellmark::builder
