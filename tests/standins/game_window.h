// The stand-in game's window for a normal (not headless) start: it shows the
// player of the demo what the launcher handed over — the command line, the
// game variables and the settings files it found — in the launcher's colours,
// and closes on Escape or when the window is closed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quellmark::standin {

// What the window lists, one line each under a heading.
struct HandOver {
    std::string commandLine;
    std::vector<std::string> variables;      // NAME=VALUE of the PSX_, QUELLMARK_ and SDL_ variables
    std::vector<std::string> settingsFiles;  // what was found of the game's settings files
};

HandOver describeHandOver(const std::filesystem::path& gameFolder);

// Shows the window until it is closed; false when no window could be made
// (no display), so the caller keeps running headless instead.
bool showHandOverWindow(const HandOver& handOver);

}  // namespace quellmark::standin
