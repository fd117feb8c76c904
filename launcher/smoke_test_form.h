// "--smoke-test seconds folder": starts the built game headless for a limited
// time, as the release checks do, and reports through the exit code whether it
// was still running when the time ran out. The user-data folder is a fresh
// folder named on the command line, so a test never touches a player's saves.
#pragma once

#include <string>

#include "launcher/launcher.h"

namespace quellmark::launcher {

// Exit code 0 still running at the end, 2 disc not verified, 3 seconds outside
// 1 to 180 or folder already there, 4 game not started, 5 game ended early,
// 6 game not built; seconds that are no number throw (the caller's code 4).
int runSmokeTest(LauncherModel& model, const std::wstring& secondsText, const std::wstring& folder);

}  // namespace quellmark::launcher
