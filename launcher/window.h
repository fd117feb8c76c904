// The launcher's one window: a fixed-size, self-painted window of class
// "QuellmarkVantorelLauncher" whose 960 x 640 canvas is scaled to the DPI of
// the monitor it is on. Its window procedure is where every input, timer
// tick and worker-thread message reaches the launcher.
#pragma once

#include <windows.h>

namespace quellmark::launcher {

inline constexpr wchar_t launcherWindowClass[] = L"QuellmarkVantorelLauncher";

// Registers the class and creates, shows and stores mainWindow; nullptr on failure.
HWND createMainWindow();

}  // namespace quellmark::launcher
