#include "launcher/interactive.h"

#include <windows.h>

#include <functional>

#include "common/installation_layout.h"
#include "common/locations.h"
#include "common/win_handle.h"
#include "launcher/build_runner.h"
#include "launcher/com_apartment.h"
#include "launcher/disc_check.h"
#include "launcher/drawing.h"
#include "launcher/launcher_exit_codes.h"
#include "launcher/settings/key_bindings.h"
#include "launcher/settings/settings_files.h"
#include "launcher/window.h"

namespace quellmark::launcher {
namespace {

// A second start shows the running launcher instead of opening another window.
void bringFirstInstanceForward() {
    const HWND existing = FindWindowW(launcherWindowClass, nullptr);
    if (existing == nullptr) return;
    ShowWindow(existing, SW_RESTORE);
    SetForegroundWindow(existing);
}

// Runs until the window has been destroyed. A quit message alone does not
// end it: any program can post WM_QUIT (or a WM_DESTROY that posts it) to us,
// and ending here would free the launcher under a living window and stop a
// build without asking.
void runMessageLoop(HWND window) {
    MSG message{};
    for (;;) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got < 0) return;
        if (got == 0) {
            if (!IsWindow(window)) return;
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Stops the workers in order: the disc hash stops at its next chunk, the
// builder's job ends with everything it started, the build thread stops at
// its next look at the quitting flag, and only then is the support report
// waited for (its hashes stop at their next chunk or file), so that no
// builder outlives the window for the report's sake. Every wait is bounded,
// so a builder that escaped its job (or will not die) cannot keep a launcher
// without a window alive. The game, if any, keeps running.
void shutDown(LauncherModel& model) {
    model.quitting.exchange(true);
    if (model.discCheckThread.joinable()) model.discCheckThread.join();
    if (model.builderProcess) model.builderProcess->terminate();
    if (model.buildThread.joinWithin(std::chrono::milliseconds(10000))) {
        releaseBuilder(model);
    } else {
        // The abandoned thread still reads the builder's handles; they close
        // when the process ends, moments from now, and the job with them.
        static_cast<void>(model.builderProcess.release());
    }
    model.reportThread.joinWithin(std::chrono::milliseconds(10000));
    model.gameProcess.reset();
}

}  // namespace

int runInteractive(Launcher& launcher) {
    // Before the window: its thread is the one that calls ShellExecuteW.
    const ComApartment com;
    LauncherModel& model = launcher.model;
    model.folders.userData = userDataFolder();
    loadLauncherSettings(model.settings, model.folders.game);
    loadKeyBindings(model.bindings, model.folders.game);

    UniqueHandle instanceMutex(CreateMutexW(nullptr, FALSE, launcherInstanceMutexName));
    const DWORD mutexError = GetLastError();
    if (!instanceMutex) return ExitFailure;
    if (mutexError == ERROR_ALREADY_EXISTS) {
        bringFirstInstanceForward();
        return ExitNormal;
    }

    if (!createFonts() || createMainWindow(launcher) == nullptr) return ExitFailure;
    model.discCheckThread = std::thread(runDiscCheck, model.window, model.folders.installation,
                                        std::ref(model.workerResults), std::cref(model.quitting));
    runMessageLoop(model.window);
    shutDown(model);
    return ExitNormal;
}

}  // namespace quellmark::launcher
