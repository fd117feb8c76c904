#include "launcher/page_keys.h"

#include <algorithm>
#include <string>
#include <vector>

#include "launcher/actions.h"
#include "launcher/settings/key_names.h"
#include "launcher/settings/settings_catalogue.h"

namespace quellmark::launcher {
namespace {

std::vector<int32_t> currentRows(const Launcher& launcher) {
    return settingsInSection(launcher.model.settings, launcher.view.currentSection);
}

void moveSection(LauncherView& view, int32_t section) {
    view.currentSection = section;
    view.selectedSettingRow = 0;
}

// Keys while a capture waits: Escape cancels, Backspace and Delete unbind,
// every other named key is bound. A key without a name keeps the capture waiting.
void handleCaptureKey(Launcher& launcher, WPARAM virtualKey, LPARAM keyData) {
    if (virtualKey == VK_ESCAPE) {
        launcher.view.keyCapture.captureActive = false;
        repaint(launcher.model);
        return;
    }
    if (virtualKey == VK_BACK || virtualKey == VK_DELETE) {
        finishCapture(launcher, "None");
        return;
    }
    const auto scanCode = static_cast<uint32_t>((keyData >> 16) & 0xFF);
    const bool extended = ((keyData >> 24) & 1) != 0;
    const std::string name = keyNameForScanCode(scanCode, extended);
    if (!name.empty()) finishCapture(launcher, name);
}

}  // namespace

bool handleHomeKey(Launcher& launcher, WPARAM virtualKey) {
    if (virtualKey != VK_RETURN && virtualKey != VK_SPACE) return false;
    dispatchAction(launcher, ClickZone{0, 0, 0, 0, MainButton, 0, 0});
    return true;
}

bool handleSettingsKey(Launcher& launcher, WPARAM virtualKey) {
    LauncherView& view = launcher.view;
    const std::vector<int32_t> rows = currentRows(launcher);
    const int32_t lastRow = std::max(0, static_cast<int32_t>(rows.size()) - 1);
    const auto selectedIndex = [&] {
        return rows.at(static_cast<size_t>(std::clamp(view.selectedSettingRow, 0, lastRow)));
    };
    switch (virtualKey) {
    case VK_ESCAPE: view.page = Page::Home; break;
    case VK_TAB:
    case VK_NEXT: moveSection(view, (view.currentSection + 1) % settingsSectionCount); break;
    case VK_PRIOR: moveSection(view, std::max(view.currentSection - 1, 0)); break;
    case VK_UP: view.selectedSettingRow = std::max(view.selectedSettingRow - 1, 0); break;
    case VK_DOWN: view.selectedSettingRow = std::min(view.selectedSettingRow + 1, lastRow); break;
    case VK_RETURN:
    case VK_SPACE:
    case VK_RIGHT: stepSetting(launcher, selectedIndex(), +1); break;
    case VK_LEFT: stepSetting(launcher, selectedIndex(), -1); break;
    default: return false;
    }
    repaint(launcher.model);
    return true;
}

bool handleControlsKey(Launcher& launcher, WPARAM virtualKey, LPARAM keyData) {
    KeyCapture& keyCapture = launcher.view.keyCapture;
    if (keyCapture.captureActive) {
        handleCaptureKey(launcher, virtualKey, keyData);
        return true;
    }
    int32_t& row = keyCapture.selectedBindingRow;
    switch (virtualKey) {
    case VK_ESCAPE: launcher.view.page = Page::Home; break;
    case VK_BACK:
    case VK_DELETE: clearSelectedBinding(launcher); break;
    case VK_RETURN:
    case VK_SPACE:
        keyCapture.captureActive = true;
        keyCapture.captureArmed = true;
        break;
    case VK_LEFT: keyCapture.selectedBindingSlot = 0; break;
    case VK_RIGHT: keyCapture.selectedBindingSlot = 1; break;
    case VK_UP: row = std::max(row - 1, 0); break;
    case VK_DOWN: row = std::min(row + 1, keyActionCount - 1); break;
    default: return false;
    }
    repaint(launcher.model);
    return true;
}

}  // namespace quellmark::launcher
