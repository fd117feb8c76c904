#include "launcher/build_runner.h"

#include <exception>
#include <string>

#include "common/child_process_set.h"
#include "common/installation_layout.h"
#include "common/text.h"
#include "launcher/build_check.h"
#include "launcher/build_line_parser.h"
#include "launcher/launcher_state.h"

namespace quellmark::launcher {
namespace {

void postLines(HWND window, BuildOutputParser& parser, const std::string& chunk) {
    for (const BuildLine& line : parser.feed(chunk)) {
        workerResults.post(window, {WorkerResult::Kind::BuildLine, line.percent, utf8ToWide(line.text)});
    }
}

// The build thread: drains the builder's pipe every 100 ms until the builder
// ends or the launcher quits, then reports the exit code. It only reads the
// process and pipe handles; the window thread keeps the builder alive until
// this thread has been joined (or, at shutdown, given up on).
void watchBuilder(HWND window, HANDLE process, HANDLE output) {
    BuildOutputParser parser;
    ProcessSet builder;
    builder.follow(0, process, output);
    DWORD exitCode = 1;
    for (;;) {
        const std::vector<FinishedChild> ended = builder.wait(100);
        if (!ended.empty()) {
            postLines(window, parser, ended.front().output);
            exitCode = ended.front().exitCode;
            break;
        }
        postLines(window, parser, builder.takeOutput(0));
        if (quitting.load()) {
            exitCode = processExitCode(process);
            break;
        }
    }
    workerResults.post(window, {WorkerResult::Kind::BuildFinished, static_cast<int32_t>(exitCode), {}});
}

}  // namespace

void startBuild() {
    if (launcherState == Building || launcherState == GameRunning) return;
    buildThread.join();
    launcherState = Building;
    progressPercent = 0;
    buildStatusText = L"Preparing";
    buildErrorText.clear();
    currentPage = 0;
    invalidateWindow();

    releaseBuilder();
    builderProcess = std::make_unique<ChildProcess>();
    try {
        const std::wstring environment = buildEnvironmentBlock({}, false);
        const std::filesystem::path builder = builderExecutablePath(folders.installation);
        builderProcess->start({builder.wstring()}, folders.installation.wstring(), environment, true,
                              BELOW_NORMAL_PRIORITY_CLASS);
    } catch (const std::exception& error) {
        releaseBuilder();
        launcherState = BuildFailed;
        buildErrorText = utf8ToWide(error.what());
        invalidateWindow();
        return;
    }
    buildThread.start([window = mainWindow, process = builderProcess->process(), output = builderProcess->output()] {
        watchBuilder(window, process, output);
    });
}

void applyBuildLine(int32_t percent, const std::wstring& text) {
    if (percent < 0) {
        buildErrorText = text;
    } else {
        progressPercent = percent;
        buildStatusText = text;
    }
}

void finishBuild(DWORD exitCode) {
    buildThread.join();
    releaseBuilder();
    if (exitCode == 0 && isGameBuilt(folders.game)) {
        launcherState = Ready;
        progressPercent = 100;
    } else {
        launcherState = BuildFailed;
        if (buildErrorText.empty()) buildErrorText = L"see the build log in the Logs folder.";
    }
    invalidateWindow();
}

void releaseBuilder() {
    std::unique_ptr<ChildProcess> builder = std::move(builderProcess);
    if (!builder) return;
    builder->terminate();
    builder->closeHandles();
}

}  // namespace quellmark::launcher
