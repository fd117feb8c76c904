#include "launcher/build_runner.h"

#include <exception>
#include <memory>
#include <string>

#include "common/text.h"
#include "launcher/build_check.h"
#include "launcher/build_line_parser.h"
#include "launcher/launcher_state.h"

namespace quellmark::launcher {
namespace {

void postLines(HWND window, BuildOutputParser& parser, const std::string& chunk) {
    for (const BuildLine& line : parser.feed(chunk)) {
        auto text = std::make_unique<std::wstring>(utf8ToWide(line.text));
        if (PostMessageW(window, MSG_BUILD_LINE, static_cast<WPARAM>(line.percent),
                         reinterpret_cast<LPARAM>(text.get()))) {
            text.release();  // the window thread owns it now
        }
    }
}

// The build thread: drains the builder's pipe every 100 ms until the builder
// ends, then reports its exit code. It only reads the process and pipe handles;
// the window thread keeps the builder alive until this thread has been joined.
void watchBuilder(HWND window, HANDLE process, HANDLE output) {
    BuildOutputParser parser;
    while (process != nullptr && WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
        postLines(window, parser, readPipeAvailable(output));
        WaitForSingleObject(process, 100);
    }
    postLines(window, parser, readPipeAvailable(output));
    PostMessageW(window, MSG_BUILD_FINISHED, static_cast<WPARAM>(processExitCode(process)), 0);
}

}  // namespace

void startBuild() {
    if (launcherState == Building || launcherState == GameRunning) return;
    if (buildThread.joinable()) buildThread.join();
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
        const std::filesystem::path builder = folders.installation / L"QuellmarkBuilder.exe";
        builderProcess->start({builder.wstring()}, folders.installation.wstring(), environment, true,
                              BELOW_NORMAL_PRIORITY_CLASS);
    } catch (const std::exception& error) {
        releaseBuilder();
        launcherState = BuildFailed;
        buildErrorText = utf8ToWide(error.what());
        invalidateWindow();
        return;
    }
    buildThread = std::thread(watchBuilder, mainWindow, builderProcess->process(), builderProcess->output());
}

void applyBuildLine(WPARAM percent, LPARAM text) {
    const std::unique_ptr<std::wstring> line(reinterpret_cast<std::wstring*>(text));
    const auto value = static_cast<int32_t>(static_cast<intptr_t>(percent));
    if (value < 0) {
        buildErrorText = line ? *line : std::wstring();
    } else {
        progressPercent = value;
        buildStatusText = line ? *line : std::wstring();
    }
}

void finishBuild(DWORD exitCode) {
    if (buildThread.joinable()) buildThread.join();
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
