// The launcher's process-wide state. The window thread owns all of it and is
// the only one that changes it; worker threads read the folders and the
// quitting flag and otherwise only post the four messages below to the window.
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
#include "launcher/settings/key_bindings.h"
#include "launcher/settings/settings_catalogue.h"

namespace quellmark::launcher {

// The version a build stamp must carry for the build to count as current.
inline constexpr char launcherVersion[] = "1.0.0-rc.2";

enum LauncherState : int32_t {
    CheckingDisc = 0,
    Ready = 1,
    NeedsBuild = 2,
    Building = 3,
    BuildFailed = 4,
    DiscProblem = 5,
    GameRunning = 6,
};

// Posted by the worker threads to mainWindow.
constexpr UINT MSG_DISC_CHECKED = WM_APP + 1;  // wParam 1 verified, 0 not
constexpr UINT MSG_PROGRESS = WM_APP + 2;      // wParam percent 0 to 100
constexpr UINT MSG_BUILD_LINE = WM_APP + 3;    // wParam percent or -1; lParam a new std::wstring* the receiver deletes
constexpr UINT MSG_BUILD_FINISHED = WM_APP + 4;  // wParam the builder's exit code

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
extern std::thread buildThread;
extern std::atomic<bool> quitting;
extern HWND mainWindow;

// The installation folder (the executable's folder) and the game folder inside it;
// fails with "Cannot locate installation".
LauncherFolders locateFolders();
// Repaints the whole window without erasing it; nothing before the window exists.
void invalidateWindow();

}  // namespace quellmark::launcher
