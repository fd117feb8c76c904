// Keyboard, wheel, mouse and game controller input from the window procedure
// to the pages.
// A waiting key capture on the controls page takes precedence over every
// page: then keys, and once the capture is armed also mouse buttons and the
// wheel, become the binding instead of doing what they normally do.
#pragma once

#include <windows.h>

#include <optional>

#include "launcher/controller_mapping.h"
#include "launcher/launcher.h"

namespace quellmark::launcher {

// The current page's key handling, or the capture's; returns whether the key was used.
bool handleKeyDown(Launcher& launcher, WPARAM virtualKey, LPARAM keyData);

// Each returns the window procedure's result when it handled the message,
// or nothing for default processing.
std::optional<LRESULT> routeKeyDown(Launcher& launcher, WPARAM virtualKey, LPARAM keyData);
// WM_SYSKEYDOWN: the key capture's when one is active, otherwise the system's.
std::optional<LRESULT> routeSysKeyDown(Launcher& launcher, WPARAM virtualKey, LPARAM keyData);
std::optional<LRESULT> routeSysChar(const Launcher& launcher);
std::optional<LRESULT> routeMouseWheel(Launcher& launcher, WPARAM wParam);
// A button press during an armed capture (WM_LBUTTONDOWN, WM_MBUTTONDOWN,
// WM_RBUTTONDOWN, WM_XBUTTONDOWN); nothing when no armed capture waits.
std::optional<LRESULT> routeCapturedButton(Launcher& launcher, HWND window, UINT message, WPARAM wParam);

// A controller input, as the key or click that already does it on the
// current page: a direction is an arrow key (on the home page it moves the
// controller focus over the five buttons), A is Enter (on the home page the
// focused button), B is "Back" (Escape while a capture waits), the shoulder
// buttons are the previous and next page tab. A waiting capture takes only B.
void routeControllerInput(Launcher& launcher, ControllerInput input);
// The mouse was used: the controller focus no longer shows.
void hideControllerFocus(Launcher& launcher);

}  // namespace quellmark::launcher
