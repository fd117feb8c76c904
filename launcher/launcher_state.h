// The launcher's process-wide state. The window thread owns all of it and is
// the only one that changes it; worker threads read the folders and the
// quitting flag and otherwise only post their results to workerResults.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "common/child_process.h"
#include "common/win_handle.h"
#include "quellmark_version.h"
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

extern LauncherFolders folders;
extern SettingsCatalogue settingsCatalogue;
extern KeyBindings keyBindings;

extern LauncherState launcherState;
extern int32_t progressPercent;
extern std::wstring buildStatusText;
extern std::wstring buildErrorText;
extern int32_t currentPage;  // 0 home, 1 settings, 2 controls
extern UniqueHandle gameProcess;
extern bool closeWhenGameExits;
extern std::unique_ptr<ChildProcess> builderProcess;
extern std::thread discCheckThread;
extern WorkerThread buildThread;
extern WorkerResults workerResults;
extern std::atomic<bool> quitting;
extern HWND mainWindow;

// The installation folder (the executable's folder) and the game folder inside it;
// fails with "Cannot locate installation".
LauncherFolders locateFolders();
// Repaints the whole window without erasing it; nothing before the window exists.
void invalidateWindow();

}  // namespace quellmark::launcher
