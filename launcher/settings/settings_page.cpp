#include "launcher/settings/settings_page.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "launcher/actions.h"
#include "launcher/build_runner.h"
#include "launcher/drawing.h"
#include "launcher/launcher_state.h"
#include "launcher/settings/controls_page.h"
#include "launcher/settings/settings_catalogue.h"
#include "launcher/settings/settings_files.h"
#include "launcher/widgets.h"

namespace quellmark::launcher {
namespace {

std::vector<int32_t> currentRows() { return settingsInSection(settingsCatalogue, currentSection); }

void paintSectionTabs(HDC dc) {
    for (int32_t i = 0; i < settingsSectionCount; ++i) {
        const int y = 140 + 46 * i;
        const bool selected = i == currentSection;
        if (selected) {
            fillRect(dc, 40, y, 190, 40, palette::Panel);
            fillRect(dc, 40, y, 3, 40, palette::Accent);
        } else if (isHovered(SelectCategory, i)) {
            fillRect(dc, 40, y, 190, 40, palette::RowHover);
        }
        drawText(dc, settingsSectionName(i), 58, y, 170, 40, Font::BodyFont,
                 selected ? palette::TextBright : palette::TextMuted, TextLeftEllipsis);
        addZone({40, y, 230, y + 40, SelectCategory, i, 0});
    }
}

void paintActionValue(HDC dc, const Setting& setting, int32_t k, int top, int d) {
    const COLORREF colour = isHovered(IncreaseValue, k) ? palette::Accent : palette::TextBright;
    drawText(dc, setting.choices.front().label + L"  \u203A", 650, top, 254, 34, Font::BodyFont, colour, TextRight);
    addZone({650, top, 904, d + 24, IncreaseValue, k, 0});
}

void paintSwitch(HDC dc, const Setting& setting, int32_t k, int top, int d) {
    const bool on = isOn(setting);
    fillRect(dc, 858, d - 2, 46, 18, on ? palette::Accent : palette::Divider);
    fillRect(dc, on ? 888 : 860, d, 14, 14, on ? palette::Background : palette::TextMuted);
    drawText(dc, on ? L"On" : L"Off", 650, top, 196, 34, Font::SmallFont, on ? palette::TextBright : palette::TextMuted,
             TextRight);
    addZone({650, top, 904, d + 24, IncreaseValue, k, 0});
}

void paintChoiceList(HDC dc, const Setting& setting, int32_t k, int top, int d) {
    const int32_t last = static_cast<int32_t>(setting.choices.size()) - 1;
    const auto arrowColour = [&](bool atEnd, ActionId action) {
        if (atEnd) return palette::Divider;
        return isHovered(action, k) ? palette::Accent : palette::TextMuted;
    };
    drawText(dc, L"\u2039", 650, top, 24, 34, Font::ButtonFont, arrowColour(setting.currentIndex == 0, DecreaseValue),
             TextCentred);
    drawText(dc, L"\u203A", 880, top, 24, 34, Font::ButtonFont, arrowColour(setting.currentIndex == last, IncreaseValue),
             TextCentred);
    const bool hasPositionBar = setting.choices.size() > 5;
    drawText(dc, setting.choices[static_cast<size_t>(setting.currentIndex)].label, 674, hasPositionBar ? top - 4 : top,
             206, 34, Font::BodyFont, palette::TextBright, TextCentred);
    if (hasPositionBar) {
        fillRect(dc, 710, d + 17, 134, 2, palette::Divider);
        fillRect(dc, 710, d + 17, setting.currentIndex * 134 / last, 2, palette::Accent);
    }
    addZone({650, top, 777, d + 24, DecreaseValue, k, 0});
    addZone({777, top, 904, d + 24, IncreaseValue, k, 0});
}

void paintRow(HDC dc, const Setting& setting, int32_t k) {
    const int d = 150 + 36 * k;
    const int top = d - 10;
    if (k == selectedSettingRow) {
        fillRect(dc, 250, top, 670, 34, palette::PanelHover);
        fillRect(dc, 250, top, 3, 34, palette::Accent);
    } else if (isHovered(SelectRow, k)) {
        fillRect(dc, 250, top, 670, 34, palette::RowHover);
    }
    drawText(dc, setting.label, 268, top, 360, 34, Font::BodyFont, palette::TextBright, TextLeftEllipsis);
    addZone({250, top, 920, d + 24, SelectRow, k, 0});
    if (setting.isAction) {
        paintActionValue(dc, setting, k, top, d);
    } else if (isOffOnToggle(setting)) {
        paintSwitch(dc, setting, k, top, d);
    } else {
        paintChoiceList(dc, setting, k, top, d);
    }
}

void askForRebuild() {
    if (launcherState == CheckingDisc || launcherState == Building || launcherState == DiscProblem ||
        launcherState == GameRunning) {
        return;
    }
    const int answer = MessageBoxW(mainWindow, L"Build the game again from your disc image? This takes about a minute.",
                                   L"Rebuild the game", MB_ICONQUESTION | MB_OKCANCEL);
    if (answer == IDOK) startBuild();
}

void runAction(const Setting& setting) {
    if (setting.key == "bindings") {
        currentPage = 2;
        keyCapture.selectedBindingRow = 0;
        keyCapture.selectedBindingSlot = 0;
    } else if (setting.key == "rebuild") {
        askForRebuild();
    }
}

void moveSection(int32_t section) {
    currentSection = section;
    selectedSettingRow = 0;
}

}  // namespace

void paintSettingsPage(HDC dc) {
    drawPageHeader(dc, L"Settings", L"Changes are saved as you make them and apply the next time the game starts.");
    paintSectionTabs(dc);
    const std::vector<int32_t> rows = currentRows();
    selectedSettingRow = std::clamp(selectedSettingRow, 0, std::max(0, static_cast<int32_t>(rows.size()) - 1));
    for (size_t k = 0; k < rows.size(); ++k) {
        paintRow(dc, settingsCatalogue[static_cast<size_t>(rows[k])], static_cast<int32_t>(k));
    }
    fillRect(dc, 250, 540, 670, 1, palette::Divider);
    if (!rows.empty()) {
        const Setting& selected = settingsCatalogue[static_cast<size_t>(rows[static_cast<size_t>(selectedSettingRow)])];
        drawText(dc, selected.help, 250, 546, 670, 40, Font::SmallFont, palette::TextMuted, TextWrap);
    }
    drawButton(dc, 40, 578, 190, 40, L"Back", BackToHome, false, true);
    drawButton(dc, 730, 578, 190, 40, L"Restore defaults", RestoreDefaults, false, true);
    drawText(dc, L"Up / Down to choose, Left / Right to change", 250, 578, 460, 40, Font::FootnoteFont, palette::TextDim,
             TextLeftEllipsis);
}

void stepSetting(int32_t catalogueIndex, int32_t delta) {
    Setting& setting = settingsCatalogue.at(static_cast<size_t>(catalogueIndex));
    if (setting.isAction) {
        runAction(setting);
        invalidateWindow();
        return;
    }
    try {
        if (isOffOnToggle(setting)) {
            setting.currentIndex = 1 - setting.currentIndex;
        } else {
            const int32_t last = static_cast<int32_t>(setting.choices.size()) - 1;
            setting.currentIndex = std::clamp(setting.currentIndex + delta, 0, last);
        }
        saveAllSettings(settingsCatalogue, folders.game);
    } catch (const std::exception&) {
        MessageBoxW(mainWindow, L"Could not save the settings. Check that the installation folder is writable.",
                    L"Quellmark Vantorel", MB_ICONWARNING | MB_OK);
    }
    invalidateWindow();
}

void restoreSectionDefaults() {
    for (Setting& setting : settingsCatalogue) {
        if (setting.section == currentSection) setting.currentIndex = setting.defaultIndex;
    }
    try {
        saveAllSettings(settingsCatalogue, folders.game);
    } catch (const std::exception&) {
        // Restoring is a bulk reset without a question; a failed save stays silent by design.
    }
    invalidateWindow();
}

bool handleSettingsKey(WPARAM virtualKey) {
    const std::vector<int32_t> rows = currentRows();
    const int32_t lastRow = std::max(0, static_cast<int32_t>(rows.size()) - 1);
    const auto selectedIndex = [&] { return rows.at(static_cast<size_t>(std::clamp(selectedSettingRow, 0, lastRow))); };
    switch (virtualKey) {
    case VK_ESCAPE: currentPage = 0; break;
    case VK_TAB:
    case VK_NEXT: moveSection((currentSection + 1) % settingsSectionCount); break;
    case VK_PRIOR: moveSection(std::max(currentSection - 1, 0)); break;
    case VK_UP: selectedSettingRow = std::max(selectedSettingRow - 1, 0); break;
    case VK_DOWN: selectedSettingRow = std::min(selectedSettingRow + 1, lastRow); break;
    case VK_RETURN:
    case VK_SPACE:
    case VK_RIGHT: stepSetting(selectedIndex(), +1); break;
    case VK_LEFT: stepSetting(selectedIndex(), -1); break;
    default: return false;
    }
    invalidateWindow();
    return true;
}

}  // namespace quellmark::launcher
