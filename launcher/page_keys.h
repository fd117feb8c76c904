// What each page's keys do. A key either moves the page's own place (the
// section, the row, the slot) or stands for what a click on the page does,
// which is an action; the pages themselves only paint.
#pragma once

#include <windows.h>

#include "launcher/launcher.h"

namespace quellmark::launcher {

// Enter and Space press the main button; returns whether the key was used.
bool handleHomeKey(Launcher& launcher, WPARAM virtualKey);
// The settings page's keys; returns whether the key was used.
bool handleSettingsKey(Launcher& launcher, WPARAM virtualKey);
// Keys on the controls page, and every key while a capture waits; returns whether the key was used.
bool handleControlsKey(Launcher& launcher, WPARAM virtualKey, LPARAM keyData);

}  // namespace quellmark::launcher
