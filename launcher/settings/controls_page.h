// Page 2 of the window: the 14 controller actions with their primary and
// alternate keys. Clicking a slot (or Enter on it) starts a key capture: the
// next key, mouse button or wheel turn is bound to that slot and saved.
#pragma once

#include <windows.h>

#include <string>

#include "launcher/settings/key_bindings.h"

namespace quellmark::launcher {

// The selected slot and the capture flags; the window's input routing reads them too.
inline KeyCapture keyCapture;

void paintControlsPage(HDC dc);
// Keys on this page, and every key while a capture waits; returns whether the key was used.
bool handleControlsKey(WPARAM virtualKey, LPARAM keyData);
// Ends a waiting capture with this name (a key, mouse button or wheel name, or "None") and repaints.
void finishCapture(const std::string& name);
// Asks, then puts the installed default layout in place of the user's.
void askToRestoreDefaultBindings();

}  // namespace quellmark::launcher
