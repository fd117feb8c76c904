// The launcher's state: one Launcher object, made by the entry for the form
// the command line asks for and passed by reference to the window procedure,
// the pages, the actions and the services. Its model is what the launcher
// knows and does (folders, settings, bindings, disc, build and game); its
// view is how the window shows it (page, pointer, key capture, click zones).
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
#include "launcher/accessible_elements.h"
#include "launcher/click_zones.h"
#include "launcher/controller_mapping.h"
#include "launcher/game_controller.h"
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

enum class Page { Home, Settings, Controls };

// The game controller and what it shows. Its focus is where its A acts: on
// the home page one of the five buttons, on the other pages the selected row
// or slot, the same ones the keys act on. A ring shows it from the first
// controller input until the mouse is used; without a controller the pages
// look exactly as they always have.
struct ControllerView {
    std::unique_ptr<GameController> device;  // made with the window; null without one
    ControllerMapping mapping;
    bool readingOften = false;  // a controller is connected and may be read: the fast timer runs
    bool focusShown = false;
    int32_t homeFocusAction = 1;  // the ActionId of the focused home page button; MainButton at first
    // The pointer's last position: the system repeats a move at the same
    // place, which is no use of the mouse.
    LPARAM lastPointer = -1;
};

struct LauncherView {
    Page page = Page::Home;
    // The settings page's place, kept while other pages are shown, so the
    // page comes back as it was left.
    int32_t currentSection = 0;
    int32_t selectedSettingRow = 0;
    // The controls page's selected slot and capture flags.
    KeyCapture keyCapture;

    // Pointer state, and the DPI that maps the canvas to the window.
    ZoneKey hoverZone;
    int32_t pressedAction = -1;
    int32_t dpi = 96;
    // What the last paint made clickable, and what it showed a screen reader.
    ClickZones zones;
    AccessibleElements accessible;
    ControllerView controller;

    // The zone under a point given in client pixels.
    std::optional<ClickZone> hitTest(int x, int y) const { return zones.hitTest(x, y, dpi); }
    // Whether the pointer is over the zone (action, index, slot).
    bool isHovered(int32_t action, int32_t index = 0, int32_t slot = 0) const {
        return hoverZone == ZoneKey{action, index, slot};
    }
    // Whether the controller focus shows on this home page button.
    bool hasControllerFocus(int32_t action) const {
        return page == Page::Home && controller.focusShown && controller.homeFocusAction == action;
    }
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
