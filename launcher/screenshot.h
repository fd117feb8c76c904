// "--screenshot file page": paints one page of the launcher, as it looks in
// the Ready state at 150 % scaling, into a 1440 x 960 bitmap file, without a
// window. Used to check the pages' looks unattended.
#pragma once

#include <string>

#include "launcher/launcher.h"

namespace quellmark::launcher {

// page is "settings", "controls" or anything else for the home page; returns the exit code.
int runScreenshot(Launcher& launcher, const std::wstring& file, const std::wstring& page);

}  // namespace quellmark::launcher
