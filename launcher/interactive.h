// The launcher as the player starts it, without arguments: one instance per
// user session, the window, the disc check at start and the orderly end of
// a build that is still running when the window closes.
#pragma once

#include "launcher/launcher.h"

namespace quellmark::launcher {

// Runs the window until it is closed; returns the process exit code.
int runInteractive(Launcher& launcher);

}  // namespace quellmark::launcher
