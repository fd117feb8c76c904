#include "builder/driver.h"

#include <windows.h>

#include <chrono>
#include <exception>

#include "builder/build_context.h"
#include "builder/build_error.h"
#include "builder/build_stamp.h"
#include "builder/disc_intake.h"
#include "builder/function_list.h"
#include "builder/options.h"
#include "builder/steps/compile_step.h"
#include "builder/steps/kernel_step.h"
#include "builder/steps/link_step.h"
#include "builder/steps/recompile_step.h"
#include "builder/toolchain.h"
#include "builder/written_paths.h"
#include "common/build_protocol.h"
#include "common/files.h"
#include "common/held_files.h"
#include "common/installation_layout.h"
#include "common/locations.h"
#include "common/shared_files.h"
#include "common/text.h"
#include "common/tool_path.h"

namespace quellmark::builder {
namespace {

struct BuildStep {
    void (*run)(BuildContext&);
    int32_t firstPercent;
    int32_t lastPercent;
};

// The whole build in order, each step with its share of the progress bar.
// "Preparing" (0) comes before and "Quellmark is ready" (100) after them.
constexpr BuildStep buildSteps[] = {
    {verifyDisc, 1, 9},
    {extractProgram, 10, 10},
    {writeFunctionList, 10, 10},  // reports nothing
    {runRecompileStep, 13, 17},
    {runCompileStep, 20, 70},
    {runLinkStep, 71, 71},
    {collectKernelPages, 76, 86},  // the first start
    {writeKernelCaptures, 87, 87},
    {runKernelStep, 91, 94},       // 91, 94, 97, ...: one range width per compiler run
    {writeBuildStamp, 100, 100},   // reports nothing
};

void applyOptions(BuildContext& context, const BuilderOptions& options, const std::filesystem::path& ownFolder) {
    context.installationRoot = options.root ? *options.root : ownFolder;
    context.kitFolder = kitFolderOf(context.installationRoot);
    context.gameFolder = gameFolderOf(context.installationRoot);
    context.workFolder = context.installationRoot / L"work";
    context.discImagePath = options.disc ? *options.disc : discImagePath(context.installationRoot);
    context.logPath = options.log ? *options.log : buildLogPath(userDataFolder());
    context.jobCount = options.jobs;
    context.keepWork = options.keepWork;
}

void openBuildLog(BuildContext& context) {
    std::filesystem::create_directories(context.logPath.parent_path());
    context.log.open(context.logPath);
}

void loadRecipe(BuildContext& context) {
    context.recipe = parseJsonDocument(readFileBytes(recipePath(context.kitFolder)));
    context.logLine("Quellmark Vantorel builder " + asString(member(context.recipe, "version")));
    context.logLine("installation: " + pathToUtf8(context.installationRoot));
}

// A folder too deep for the tools fails here, before anything changes,
// rather than half-way with a compiler's "cannot open". A recipe that lacks
// a name the list needs is left to the step that reads it, which says so.
void checkFolderDepth(const BuildContext& context) {
    std::filesystem::path deepest;
    try {
        deepest = deepestWrittenPath(context.recipe);
    } catch (const std::exception&) {
        return;
    }
    if (const std::string problem = longPathProblem(context.installationRoot, deepest); !problem.empty()) {
        failBuild(problem);
    }
}

// Every build starts from an empty work folder and without a stamp, so a
// failed build can never leave the game looking built. A stamp that stays
// (read-only, held open) would vouch for a game this build may replace
// half-way, so the build does not begin.
//
// What another program holds in the work folder (a scanner, a sync tool, an
// editor) may stay: every file a build needs is written or overwritten
// later, so such leftovers are logged and the build goes on. They get a
// brief wait only; the stamp gets the full one.
void cleanStart(BuildContext& context) {
    checkFolderDepth(context);
    const std::filesystem::path stamp = buildStampPath(context.gameFolder);
    if (const DWORD error = removeFileWaiting(stamp, context.filePatience())) {
        failBuild(fileFailureMessage("Cannot remove " + pathToUtf8(stamp), {stamp}, error));
    }
    std::error_code error;
    if (std::filesystem::exists(stamp, error) || error) failBuild("Cannot remove " + pathToUtf8(stamp));
    const TreeRemoval leftover = removeTreeWaiting(context.workFolder, {briefFileWait, context.filePatience().onWaited});
    if (leftover.error) {
        context.logLine("left in the work folder: " + pathToUtf8(leftover.stayed) + " (" + errorText(leftover.error) +
                        "); it is overwritten later");
    }
    std::filesystem::create_directories(context.workFolder);
    writeFileAtomic(context.workFolder / L".gitignore", "*\n", context.filePatience());
    std::filesystem::create_directories(context.workFolder / L"tmp");
    std::filesystem::create_directories(context.gameFolder);
    context.kitFolder = toolSafePath(context.kitFolder);
    context.workFolder = toolSafePath(context.workFolder);
    context.gameFolder = toolSafePath(context.gameFolder);
}

void runSteps(BuildContext& context) {
    for (const BuildStep& step : buildSteps) {
        context.progress = StepProgress(context.log, step.firstPercent, step.lastPercent);
        step.run(context);
    }
}

}  // namespace

int runBuilder(const std::vector<std::wstring>& arguments) {
    BuildContext context;
    try {
        const std::filesystem::path ownFolder = executablePath().parent_path();
        applyOptions(context, parseOptions(arguments), ownFolder);
        openBuildLog(context);
        const auto started = std::chrono::steady_clock::now();
        loadRecipe(context);
        cleanStart(context);
        reportProgress(context.log, 0, "Preparing");
        runSteps(context);
        // Scratch: what another program still holds goes with the next build.
        if (!context.keepWork) removeTreeWaiting(context.workFolder, {briefFileWait, context.filePatience().onWaited});
        reportProgress(context.log, 100, "Quellmark is ready");
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
        context.logLine("build finished in " + std::to_string(seconds.count()) + " s");
        return 0;
    } catch (const std::exception& error) {
        context.logLine(errorLine(error.what()));
        reportError(error.what());
        return 1;
    }
}

}  // namespace quellmark::builder
