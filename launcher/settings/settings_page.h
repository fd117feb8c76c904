// Page 1 of the window: the settings catalogue one section at a time, with
// section tabs on the left, the section's rows in the middle and the help
// text of the selected row below. Every change is saved at once.
#pragma once

#include <windows.h>

#include <cstdint>

namespace quellmark::launcher {

// Kept while other pages are shown, so the page comes back as it was left.
inline int32_t currentSection = 0;
inline int32_t selectedSettingRow = 0;

void paintSettingsPage(HDC dc);
// Steps a setting by -1 or +1 (toggles flip, lists clamp) and saves, or runs an action row.
void stepSetting(int32_t catalogueIndex, int32_t delta);
// Puts every setting of the current section back to its default and saves; a failed save is ignored.
void restoreSectionDefaults();
// The page's keys; returns whether the key was used.
bool handleSettingsKey(WPARAM virtualKey);

}  // namespace quellmark::launcher
