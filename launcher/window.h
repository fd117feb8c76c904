// The launcher's one window: a fixed-size, self-painted window of class
// "QuellmarkVantorelLauncher" whose 960 x 640 canvas is scaled to the DPI of
// the monitor it is on. Its window procedure is where every input, timer
// tick and worker-thread message reaches the launcher. The window keeps a
// pointer to the Launcher it shows, which must outlive it.
#pragma once

#include <windows.h>

#include "launcher/launcher.h"

namespace quellmark::launcher {

inline constexpr wchar_t launcherWindowClass[] = L"QuellmarkVantorelLauncher";

// How the window learns the DPI of the monitor it opened on; tests force one
// that Wine, with one DPI for every monitor, never gives.
using WindowDpiQuery = UINT(WINAPI*)(HWND);

// Registers the class and creates and shows the window, stored as the
// model's window; nullptr on failure.
HWND createMainWindow(Launcher& launcher, WindowDpiQuery windowDpiOf = GetDpiForWindow);

}  // namespace quellmark::launcher
