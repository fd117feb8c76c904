#include "launcher/settings/settings_page.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "launcher/action_ids.h"
#include "launcher/drawing.h"
#include "launcher/settings/settings_catalogue.h"
#include "launcher/widgets.h"

namespace quellmark::launcher {
namespace {

void paintSectionTabs(HDC dc, LauncherView& view) {
    for (int32_t i = 0; i < settingsSectionCount; ++i) {
        const int y = 140 + 46 * i;
        const bool selected = i == view.currentSection;
        if (selected) {
            fillRect(dc, 40, y, 190, 40, palette::Panel);
            fillRect(dc, 40, y, 3, 40, palette::Accent);
        } else if (view.isHovered(SelectCategory, i)) {
            fillRect(dc, 40, y, 190, 40, palette::RowHover);
        }
        drawText(dc, settingsSectionName(i), 58, y, 170, 40, Font::BodyFont,
                 selected ? palette::TextBright : palette::TextMuted, TextLeftEllipsis);
        addClickable(view, {40, y, 230, y + 40, SelectCategory, i, 0},
                     {.role = AccessibleRole::PageTab, .name = settingsSectionName(i), .actionName = L"Switch",
                      .selected = selected});
    }
}

std::vector<ClickZone> paintActionValue(HDC dc, const LauncherView& view, const Setting& setting, int32_t k, int top,
                                        int d) {
    const COLORREF colour = view.isHovered(IncreaseValue, k) ? palette::Accent : palette::TextBright;
    drawText(dc, setting.choices.front().label + L"  \u203A", 650, top, 254, 34, Font::BodyFont, colour, TextRight);
    return {{650, top, 904, d + 24, IncreaseValue, k, 0}};
}

std::vector<ClickZone> paintSwitch(HDC dc, const Setting& setting, int32_t k, int top, int d) {
    const bool on = isOn(setting);
    fillRect(dc, 858, d - 2, 46, 18, on ? palette::Accent : palette::Divider);
    fillRect(dc, on ? 888 : 860, d, 14, 14, on ? palette::Background : palette::TextMuted);
    drawText(dc, on ? L"On" : L"Off", 650, top, 196, 34, Font::SmallFont, on ? palette::TextBright : palette::TextMuted,
             TextRight);
    return {{650, top, 904, d + 24, IncreaseValue, k, 0}};
}

std::vector<ClickZone> paintChoiceList(HDC dc, const LauncherView& view, const Setting& setting, int32_t k, int top,
                                       int d) {
    const int32_t last = static_cast<int32_t>(setting.choices.size()) - 1;
    const auto arrowColour = [&](bool atEnd, ActionId action) {
        if (atEnd) return palette::Divider;
        return view.isHovered(action, k) ? palette::Accent : palette::TextMuted;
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
    return {{650, top, 777, d + 24, DecreaseValue, k, 0}, {777, top, 904, d + 24, IncreaseValue, k, 0}};
}

void paintRow(HDC dc, LauncherView& view, const Setting& setting, int32_t k) {
    const int d = 150 + 36 * k;
    const int top = d - 10;
    const bool selected = k == view.selectedSettingRow;
    if (selected) {
        fillRect(dc, 250, top, 670, 34, palette::PanelHover);
        fillRect(dc, 250, top, 3, 34, palette::Accent);
    } else if (view.isHovered(SelectRow, k)) {
        fillRect(dc, 250, top, 670, 34, palette::RowHover);
    }
    drawText(dc, setting.label, 268, top, 360, 34, Font::BodyFont, palette::TextBright, TextLeftEllipsis);
    // The value area is clicked on its own, but read as part of the row: the
    // row is read as its label and the choice the area shows (an action row's
    // one choice, "On" or "Off", or the current choice).
    std::vector<ClickZone> valueArea;
    if (setting.isAction) {
        valueArea = paintActionValue(dc, view, setting, k, top, d);
    } else if (isOffOnToggle(setting)) {
        valueArea = paintSwitch(dc, setting, k, top, d);
    } else {
        valueArea = paintChoiceList(dc, view, setting, k, top, d);
    }
    addClickable(view, {250, top, 920, d + 24, SelectRow, k, 0},
                 {.role = AccessibleRole::ListItem, .name = setting.label,
                  .value = setting.choices[static_cast<size_t>(setting.currentIndex)].label,
                  .parts = std::move(valueArea), .actionName = L"Select", .selected = selected, .focused = selected});
}

}  // namespace

void paintSettingsPage(HDC dc, LauncherView& view, const SettingsCatalogue& settings) {
    drawPageHeader(dc, view, L"Settings",
                   L"Changes are saved as you make them and apply the next time the game starts.");
    paintSectionTabs(dc, view);
    const std::vector<int32_t> rows = settingsInSection(settings, view.currentSection);
    view.selectedSettingRow =
        std::clamp(view.selectedSettingRow, 0, std::max(0, static_cast<int32_t>(rows.size()) - 1));
    for (size_t k = 0; k < rows.size(); ++k) {
        paintRow(dc, view, settings[static_cast<size_t>(rows[k])], static_cast<int32_t>(k));
    }
    fillRect(dc, 250, 540, 670, 1, palette::Divider);
    if (!rows.empty()) {
        const Setting& selected = settings[static_cast<size_t>(rows[static_cast<size_t>(view.selectedSettingRow)])];
        drawLabel(dc, view, selected.help, 250, 546, 670, 40, Font::SmallFont, palette::TextMuted, TextWrap);
    }
    drawButton(dc, view, 40, 578, 190, 40, L"Back", BackToHome, false, true);
    drawButton(dc, view, 730, 578, 190, 40, L"Restore defaults", RestoreDefaults, false, true);
    drawLabel(dc, view, L"Up / Down to choose, Left / Right to change", 250, 578, 460, 40, Font::FootnoteFont,
              palette::TextDim, TextLeftEllipsis);
}

}  // namespace quellmark::launcher
