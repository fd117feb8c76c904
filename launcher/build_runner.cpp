#include "launcher/build_runner.h"

#include <exception>
#include <string>
#include <utility>

#include "common/child_process_set.h"
#include "common/installation_layout.h"
#include "common/text.h"
#include "launcher/build_check.h"
#include "launcher/build_line_parser.h"

namespace quellmark::launcher {
namespace {

void postLines(HWND window, WorkerResults& workerResults, BuildOutputParser& parser, const std::string& chunk) {
    for (const BuildLine& line : parser.feed(chunk)) {
        workerResults.post(window, {WorkerResult::Kind::BuildLine, line.percent, utf8ToWide(line.text)});
    }
}

// The build thread: drains the builder's pipe every 100 ms until the builder
// ends or the launcher quits, then reports the exit code. It only reads the
// process and pipe handles; the window thread keeps the builder alive until
// this thread has been joined (or, at shutdown, given up on).
void watchBuilder(HWND window, HANDLE process, HANDLE output, WorkerResults& workerResults,
                  const std::atomic<bool>& quitting) {
    BuildOutputParser parser;
    ProcessSet builder;
    builder.follow(0, process, output);
    DWORD exitCode = 1;
    for (;;) {
        const std::vector<FinishedChild> ended = builder.wait(100);
        if (!ended.empty()) {
            postLines(window, workerResults, parser, ended.front().output);
            exitCode = ended.front().exitCode;
            break;
        }
        postLines(window, workerResults, parser, builder.takeOutput(0));
        if (quitting.load()) {
            exitCode = processExitCode(process);
            break;
        }
    }
    workerResults.post(window, {WorkerResult::Kind::BuildFinished, static_cast<int32_t>(exitCode), {}});
}

void startBuilder(ChildProcess& builder, const std::filesystem::path& installation) {
    const std::wstring environment = buildEnvironmentBlock({}, false);
    builder.start({builderExecutablePath(installation).wstring()}, installation.wstring(), environment, true,
                  BELOW_NORMAL_PRIORITY_CLASS);
}

}  // namespace

bool startBuild(LauncherModel& model) {
    if (model.state == Building || model.state == GameRunning) return false;
    // A support report being written looks at the last build's logs, stamp
    // and files first, and the builder empties, removes and replaces them:
    // the build starts when the report's look ends (onLastBuildRead), a
    // moment later, here on the window thread. The window never waits.
    if (model.reportLooksAtLastBuild) {
        model.buildAfterReportLook = true;
        return true;
    }
    model.buildThread.join();
    model.state = Building;
    model.progressPercent = 0;
    model.buildStatusText = L"Preparing";
    model.buildErrorText.clear();
    repaint(model);

    releaseBuilder(model);
    model.builderProcess = std::make_unique<ChildProcess>();
    try {
        startBuilder(*model.builderProcess, model.folders.installation);
    } catch (const std::exception& error) {
        releaseBuilder(model);
        model.state = BuildFailed;
        model.buildErrorText = utf8ToWide(error.what());
        repaint(model);
        return true;
    }
    try {
        model.buildThread.start([window = model.window, process = model.builderProcess->process(),
                                 output = model.builderProcess->output(), &results = model.workerResults,
                                 &quitting = model.quitting] { watchBuilder(window, process, output, results, quitting); });
    } catch (const std::exception& error) {
        // Nobody would read the builder's output or see it end: it is ended
        // through its job now, rather than "Building" lasting for ever.
        releaseBuilder(model);
        model.state = BuildFailed;
        model.buildErrorText = L"Cannot start a thread to follow the builder: " + utf8ToWide(error.what());
        repaint(model);
    }
    return true;
}

void onLastBuildRead(LauncherModel& model) {
    model.reportLooksAtLastBuild = false;
    if (std::exchange(model.buildAfterReportLook, false)) startBuild(model);
}

void applyBuildLine(LauncherModel& model, int32_t percent, const std::wstring& text) {
    if (percent < 0) {
        model.buildErrorText = text;
    } else {
        model.progressPercent = percent;
        model.buildStatusText = text;
    }
}

void finishBuild(LauncherModel& model, DWORD exitCode) {
    model.buildThread.join();
    releaseBuilder(model);
    if (exitCode == 0 && isGameBuilt(model.folders.game)) {
        model.state = Ready;
        model.progressPercent = 100;
    } else {
        model.state = BuildFailed;
        // A builder that ended well but left no game behind: taken at once.
        if (exitCode == 0 && isGameProgramRemoved(model.folders.game)) model.buildErrorText = gameProgramRemovedText();
        if (model.buildErrorText.empty()) model.buildErrorText = L"see the build log in the Logs folder.";
    }
    repaint(model);
}

void releaseBuilder(LauncherModel& model) {
    std::unique_ptr<ChildProcess> builder = std::move(model.builderProcess);
    if (!builder) return;
    builder->terminate();
    builder->closeHandles();
}

}  // namespace quellmark::launcher
