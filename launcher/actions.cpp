#include "launcher/actions.h"

#include <windows.h>
#include <shellapi.h>

#include <filesystem>

#include "common/installation_layout.h"
#include "common/shared_files.h"
#include "launcher/build_runner.h"
#include "launcher/game_launch.h"
#include "launcher/launcher_state.h"
#include "launcher/settings/controls_page.h"
#include "launcher/settings/settings_page.h"
#include "launcher/support_report.h"

namespace quellmark::launcher {
namespace {

void pressMainButton() {
    if (launcherState == Ready) {
        if (launchGame(false)) {
            launcherState = GameRunning;
        } else {
            MessageBoxW(mainWindow, L"The game could not be started. Run Setup again to repair the installation.",
                        L"Unable to start", MB_ICONERROR | MB_OK);
        }
    } else if (launcherState == NeedsBuild || launcherState == BuildFailed) {
        startBuild();
    }
}

// The catalogue index of a row of the current section, or -1 when the row does not exist.
int32_t settingOfRow(int32_t row) {
    const std::vector<int32_t> rows = settingsInSection(settingsCatalogue, currentSection);
    return row >= 0 && row < static_cast<int32_t>(rows.size()) ? rows[static_cast<size_t>(row)] : -1;
}

void stepRow(int32_t row, int32_t delta) {
    selectedSettingRow = row;
    const int32_t index = settingOfRow(row);
    if (index >= 0) stepSetting(index, delta);
}

}  // namespace

void dispatchAction(const ClickZone& zone) {
    switch (zone.action) {
    case MainButton: pressMainButton(); break;
    case OpenSettings:
    case TabSettings: currentPage = 1; break;
    case OpenControls:
    case TabControls:
        currentPage = 2;
        keyCapture.captureActive = false;
        break;
    case OpenSaves: openUserFolder(savesFolderName); break;
    case OpenLogs:
        if (launcherState == DiscProblem || launcherState == BuildFailed) writeSupportReportInLogs();
        openUserFolder(logsFolderName);
        break;
    case TabHome:
    case BackToHome:
        currentPage = 0;
        keyCapture.captureActive = false;
        break;
    case SelectCategory:
        currentSection = zone.index;
        selectedSettingRow = 0;
        break;
    case SelectRow: selectedSettingRow = zone.index; break;
    case DecreaseValue: stepRow(zone.index, -1); break;
    case IncreaseValue: stepRow(zone.index, +1); break;
    case RestoreDefaults: restoreSectionDefaults(); break;
    case BeginCapture:
        keyCapture.captureActive = true;
        keyCapture.captureArmed = false;
        keyCapture.selectedBindingRow = zone.index;
        keyCapture.selectedBindingSlot = zone.slot;
        break;
    case RestoreDefaultBindings: askToRestoreDefaultBindings(); break;
    default: break;
    }
    invalidateWindow();
}

void openUserFolder(const std::wstring& name) {
    const std::filesystem::path folder = folders.userData / name;
    // A folder that cannot be created throws; the window procedure keeps the launcher running.
    std::filesystem::create_directories(folder);
    ShellExecuteW(mainWindow, L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace quellmark::launcher
