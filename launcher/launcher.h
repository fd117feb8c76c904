// The launcher's state: one Launcher object, made by the entry for the form
// the command line asks for and passed by reference to the window procedure,
// the actions and the services. Its model is what the launcher knows and
// does (folders, settings, bindings, disc, build and game); its view
// (launcher_view.h) is how the window shows it. The pages paint from the
// view and the part of the model they show.
//
// The window thread owns all of it and is the only one that changes it;
// worker threads get the folders by value, and references to the results
// queue and the quitting flag, which outlive them.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "common/child_process.h"
#include "common/win_handle.h"
#include "quellmark_version.h"
#include "launcher/launcher_view.h"
#include "launcher/settings/key_bindings.h"
#include "launcher/settings/settings_catalogue.h"
#include "launcher/worker_results.h"
#include "launcher/worker_thread.h"

namespace quellmark::launcher {

// The version a build stamp must carry for the build to count as current.
inline constexpr const char* launcherVersion = releaseVersion;

enum LauncherState : int32_t {
    CheckingDisc = 0,
    Ready = 1,
    NeedsBuild = 2,
    Building = 3,
    BuildFailed = 4,
    DiscProblem = 5,
    GameRunning = 6,
};

// Computed once at start and never changed afterwards.
struct LauncherFolders {
    std::filesystem::path installation;  // holds the launcher's executable
    std::filesystem::path game;          // installation \ "game"
    std::filesystem::path userData;      // set by the form that needs it
};

struct LauncherModel {
    LauncherFolders folders;
    SettingsCatalogue settings;
    KeyBindings bindings;

    LauncherState state = CheckingDisc;
    int32_t progressPercent = 0;
    std::wstring buildStatusText;
    std::wstring buildErrorText;
    std::wstring rebuildReason;  // why NeedsBuild, when the game was built once (shown instead of the first-build text)
    bool closeWhenGameExits = false;
    // The window the workers report to and the questions belong to; null
    // without a window (the unattended forms, the tests).
    HWND window = nullptr;

    // Declared before the threads that use them, so they outlive them.
    WorkerResults workerResults;
    std::atomic<bool> quitting{false};
    UniqueHandle gameProcess;
    std::unique_ptr<ChildProcess> builderProcess;
    std::thread discCheckThread;
    WorkerThread buildThread;
    // Writes the support report for the "Logs folder" button; joined when it reports.
    WorkerThread reportThread;
    // Set while that report has not yet seen what the last build left (its
    // logs, its stamp, its files' sizes and times), which a new build
    // empties, removes and replaces; its LastBuildRead result clears it.
    bool reportLooksAtLastBuild = false;
    // A build asked for meanwhile, started when that look ends.
    bool buildAfterReportLook = false;
};

struct Launcher {
    LauncherModel model;
    LauncherView view;
};

// The installation folder (the executable's folder) and the game folder inside it;
// fails with "Cannot locate installation".
LauncherFolders locateFolders();
// Repaints the whole window without erasing it; nothing before the window exists.
void repaint(const LauncherModel& model);

}  // namespace quellmark::launcher
