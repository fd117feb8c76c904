#include "launcher/actions.h"

#include <windows.h>
#include <shellapi.h>

#include <exception>
#include <filesystem>

#include "common/installation_layout.h"
#include "common/shared_files.h"
#include "launcher/build_runner.h"
#include "launcher/game_launch.h"
#include "launcher/settings/settings_changes.h"
#include "launcher/support_report.h"

namespace quellmark::launcher {
namespace {

void pressMainButton(Launcher& launcher) {
    LauncherModel& model = launcher.model;
    if (model.state == Ready) {
        const GameStart start = launchGame(model, false);
        if (start) {
            model.state = GameRunning;
        } else {
            const std::wstring text = start.refusal.empty()
                                          ? L"The game could not be started. Run Setup again to repair the installation."
                                          : start.refusal;
            MessageBoxW(model.window, text.c_str(), L"Unable to start", MB_ICONERROR | MB_OK);
        }
    } else if (model.state == NeedsBuild || model.state == BuildFailed) {
        buildGame(launcher);
    }
}

void askForRebuild(Launcher& launcher) {
    const LauncherState state = launcher.model.state;
    if (state == CheckingDisc || state == Building || state == DiscProblem || state == GameRunning) return;
    const int answer =
        MessageBoxW(launcher.model.window, L"Build the game again from your disc image? This takes about a minute.",
                    L"Rebuild the game", MB_ICONQUESTION | MB_OKCANCEL);
    if (answer == IDOK) buildGame(launcher);
}

void runActionRow(Launcher& launcher, const Setting& setting) {
    if (setting.key == "bindings") {
        launcher.view.page = Page::Controls;
        launcher.view.keyCapture.selectedBindingRow = 0;
        launcher.view.keyCapture.selectedBindingSlot = 0;
    } else if (setting.key == "rebuild") {
        askForRebuild(launcher);
    }
}

// The catalogue index of a row of the current section, or -1 when the row does not exist.
int32_t settingOfRow(const Launcher& launcher, int32_t row) {
    const std::vector<int32_t> rows = settingsInSection(launcher.model.settings, launcher.view.currentSection);
    return row >= 0 && row < static_cast<int32_t>(rows.size()) ? rows[static_cast<size_t>(row)] : -1;
}

void stepRow(Launcher& launcher, int32_t row, int32_t delta) {
    launcher.view.selectedSettingRow = row;
    const int32_t index = settingOfRow(launcher, row);
    if (index >= 0) stepSetting(launcher, index, delta);
}

void restoreDefaults(Launcher& launcher) {
    try {
        restoreSectionDefaults(launcher.model.settings, launcher.view.currentSection, launcher.model.folders.game);
    } catch (const std::exception&) {
        // Restoring is a bulk reset without a question; a failed save stays silent by design.
    }
    repaint(launcher.model);
}

void beginCapture(KeyCapture& keyCapture, const ClickZone& zone) {
    keyCapture.captureActive = true;
    keyCapture.captureArmed = false;
    keyCapture.selectedBindingRow = zone.index;
    keyCapture.selectedBindingSlot = zone.slot;
}

// Asks, then puts the installed default layout in place of the user's.
void askToRestoreDefaultBindings(LauncherModel& model) {
    const int answer = MessageBoxW(model.window, L"Restore the default keyboard and mouse layout?", L"Controls",
                                   MB_ICONQUESTION | MB_OKCANCEL);
    if (answer == IDOK) {
        try {
            restoreDefaultLayout(model.bindings, model.folders.installation, model.folders.game);
        } catch (const std::exception&) {
            // keybinds.ini could not be read back; the page keeps showing the table it had.
        }
    }
    repaint(model);
}

// Opening the controls page afresh, or going home, ends a waiting capture.
void showPageEndingCapture(LauncherView& view, Page page) {
    view.page = page;
    view.keyCapture.captureActive = false;
}

}  // namespace

void dispatchAction(Launcher& launcher, const ClickZone& zone) {
    LauncherModel& model = launcher.model;
    LauncherView& view = launcher.view;
    switch (zone.action) {
    case MainButton: pressMainButton(launcher); break;
    case OpenSettings:
    case TabSettings: view.page = Page::Settings; break;
    case OpenControls:
    case TabControls: showPageEndingCapture(view, Page::Controls); break;
    case OpenSaves: openUserFolder(model, savesFolderName); break;
    case OpenLogs:
        if (model.state == DiscProblem || model.state == BuildFailed) startSupportReportInLogs(model);
        openUserFolder(model, logsFolderName);
        break;
    case TabHome:
    case BackToHome: showPageEndingCapture(view, Page::Home); break;
    case SelectCategory:
        view.currentSection = zone.index;
        view.selectedSettingRow = 0;
        break;
    case SelectRow: view.selectedSettingRow = zone.index; break;
    case DecreaseValue: stepRow(launcher, zone.index, -1); break;
    case IncreaseValue: stepRow(launcher, zone.index, +1); break;
    case RestoreDefaults: restoreDefaults(launcher); break;
    case BeginCapture: beginCapture(view.keyCapture, zone); break;
    case RestoreDefaultBindings: askToRestoreDefaultBindings(model); break;
    default: break;
    }
    repaint(model);
}

void buildGame(Launcher& launcher) {
    if (startBuild(launcher.model)) launcher.view.page = Page::Home;
}

void stepSetting(Launcher& launcher, int32_t catalogueIndex, int32_t delta) {
    LauncherModel& model = launcher.model;
    const Setting& setting = model.settings.at(static_cast<size_t>(catalogueIndex));
    if (setting.isAction) {
        runActionRow(launcher, setting);
    } else {
        try {
            stepSettingValue(model.settings, catalogueIndex, delta, model.folders.game);
        } catch (const std::exception&) {
            MessageBoxW(model.window, L"Could not save the settings. Check that the installation folder is writable.",
                        L"Quellmark Vantorel", MB_ICONWARNING | MB_OK);
        }
    }
    repaint(model);
}

void finishCapture(Launcher& launcher, const std::string& name) {
    LauncherModel& model = launcher.model;
    assignCapturedKey(model.bindings, launcher.view.keyCapture, name, model.folders.game);
    repaint(model);
}

void clearSelectedBinding(Launcher& launcher) {
    LauncherModel& model = launcher.model;
    const KeyCapture& selected = launcher.view.keyCapture;
    clearBindingSlot(model.bindings, selected.selectedBindingRow, selected.selectedBindingSlot, model.folders.game);
}

void openUserFolder(const LauncherModel& model, const std::wstring& name) {
    const std::filesystem::path folder = model.folders.userData / name;
    // A folder that cannot be created throws; the window procedure keeps the launcher running.
    std::filesystem::create_directories(folder);
    ShellExecuteW(model.window, L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace quellmark::launcher
