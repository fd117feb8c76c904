#include "launcher/build_runner.h"

#include <chrono>
#include <exception>
#include <string>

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

}  // namespace

bool startBuild(LauncherModel& model) {
    if (model.state == Building || model.state == GameRunning) return false;
    model.buildThread.join();
    // A support report being written reads the last build's log and stamp
    // first (milliseconds); the builder empties the one and removes the other.
    if (model.reportReadLastBuild.valid()) model.reportReadLastBuild.wait_for(std::chrono::seconds(10));
    model.state = Building;
    model.progressPercent = 0;
    model.buildStatusText = L"Preparing";
    model.buildErrorText.clear();
    repaint(model);

    releaseBuilder(model);
    model.builderProcess = std::make_unique<ChildProcess>();
    try {
        const std::wstring environment = buildEnvironmentBlock({}, false);
        const std::filesystem::path builder = builderExecutablePath(model.folders.installation);
        model.builderProcess->start({builder.wstring()}, model.folders.installation.wstring(), environment, true,
                                    BELOW_NORMAL_PRIORITY_CLASS);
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
