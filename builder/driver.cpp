#include "builder/driver.h"

#include <windows.h>

#include <chrono>
#include <exception>

#include "builder/build_error.h"
#include "builder/build_log.h"
#include "builder/build_stamp.h"
#include "builder/builder_state.h"
#include "builder/disc_intake.h"
#include "builder/function_list.h"
#include "builder/options.h"
#include "builder/steps/compile_step.h"
#include "builder/steps/kernel_step.h"
#include "builder/steps/link_step.h"
#include "builder/steps/recompile_step.h"
#include "builder/toolchain.h"
#include "common/build_protocol.h"
#include "common/files.h"
#include "common/installation_layout.h"
#include "common/locations.h"
#include "common/shared_files.h"
#include "common/text.h"

namespace quellmark::builder {
namespace {

void applyOptions(const BuilderOptions& options, const std::filesystem::path& ownFolder) {
    BuilderState& state = builderState();
    state.installationRoot = options.root ? *options.root : ownFolder;
    state.kitFolder = kitFolderOf(state.installationRoot);
    state.gameFolder = gameFolderOf(state.installationRoot);
    state.workFolder = state.installationRoot / L"work";
    state.discImagePath = options.disc ? *options.disc : discImagePath(state.installationRoot);
    state.logPath = options.log ? *options.log : buildLogPath(userDataFolder());
    state.jobCount = options.jobs;
    state.keepWork = options.keepWork;
}

void openBuildLog() {
    BuilderState& state = builderState();
    std::filesystem::create_directories(state.logPath.parent_path());
    // Text mode: every line ends in CR LF on disk. A log that cannot be
    // opened stays failed and the build goes on without one.
    state.buildLog.open(state.logPath, std::ios::out | std::ios::trunc);
}

void loadRecipe() {
    BuilderState& state = builderState();
    state.recipe = parseJsonDocument(readFileBytes(recipePath(state.kitFolder)));
    logLine("Quellmark Vantorel builder " + asString(member(state.recipe, "version")));
    logLine("installation: " + pathToUtf8(state.installationRoot));
}

// Every build starts from an empty work folder and without a stamp, so a
// failed build can never leave the game looking built. A stamp that stays
// (read-only, held open) would vouch for a game this build may replace
// half-way, so the build does not begin.
void cleanStart() {
    BuilderState& state = builderState();
    const std::filesystem::path stamp = buildStampPath(state.gameFolder);
    std::error_code ignored;
    std::filesystem::remove(stamp, ignored);
    std::error_code error;
    if (std::filesystem::exists(stamp, error) || error) failBuild("Cannot remove " + pathToUtf8(stamp));
    std::filesystem::remove_all(state.workFolder, ignored);
    std::filesystem::create_directories(state.workFolder);
    writeFileAtomic(state.workFolder / L".gitignore", "*\n");
    std::filesystem::create_directories(state.workFolder / L"tmp");
    std::filesystem::create_directories(state.gameFolder);
    state.kitFolder = toolSafePath(state.kitFolder);
    state.workFolder = toolSafePath(state.workFolder);
    state.gameFolder = toolSafePath(state.gameFolder);
}

void runSteps() {
    verifyDisc();
    extractProgram();
    writeFunctionList();
    runRecompileStep();
    runCompileStep();
    runLinkStep();
    runKernelStep();
    writeBuildStamp();
}

}  // namespace

int runBuilder(const std::vector<std::wstring>& arguments) {
    try {
        const std::filesystem::path ownFolder = executablePath().parent_path();
        applyOptions(parseOptions(arguments), ownFolder);
        openBuildLog();
        const auto started = std::chrono::steady_clock::now();
        loadRecipe();
        cleanStart();
        reportProgress(0, "Preparing");
        runSteps();
        if (!builderState().keepWork) {
            std::error_code ignored;
            std::filesystem::remove_all(builderState().workFolder, ignored);
        }
        reportProgress(100, "Quellmark is ready");
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
        logLine("build finished in " + std::to_string(seconds.count()) + " s");
        return 0;
    } catch (const std::exception& error) {
        logLine(errorLine(error.what()));
        reportError(error.what());
        return 1;
    }
}

}  // namespace quellmark::builder
