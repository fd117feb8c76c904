// When the window reads the game controller. Only while its window is the
// foreground window, not minimised, asks no question and the game does not
// run (then the controller is the game's, even when the launcher comes to the
// front): about 30 times a second while a controller is connected, and while
// none is, a look through the slots every 2 seconds, when a device arrives
// and when the window is activated. Whenever reading stops, what is held
// then is forgotten, so a button still down on return is no press.
#pragma once

#include <windows.h>

#include "launcher/launcher.h"

namespace quellmark::launcher {

inline constexpr UINT_PTR controllerTimer = 2;

// With the window: loads the controller DLL and starts the slow look.
void startControllerReading(Launcher& launcher, HWND window);
// A tick of the controller timer, a device change or an activation: reads
// the controller when the window may, and routes what it means to the pages.
void readController(Launcher& launcher, HWND window);

}  // namespace quellmark::launcher
