// Starting the built game with the user's settings: all settings files are
// written first, the command line names the game configuration, the disc's
// cue sheet and the memory-card folder, and the settings that the game reads
// from its environment are set there. The game runs at high priority, outside
// any job (it outlives the launcher), with its output in game-last.log; the
// window's timer polls it until it ends.
#pragma once

#include <filesystem>
#include <string>

#include "common/child_process.h"
#include "common/installation_layout.h"
#include "launcher/launcher.h"
#include "launcher/settings/settings_catalogue.h"

namespace quellmark::launcher {

// game folder \ "QuellmarkVantorel.exe"
std::filesystem::path gameExecutable(const LauncherFolders& paths);
// Where the game's output of its last start goes: user-data folder \ "logs" \ "game-last.log".
std::filesystem::path gameLogPath(const std::filesystem::path& userData);
// The game's arguments with every path quoted, joined by blanks.
std::wstring gameCommandLine(const LauncherFolders& paths, bool headless);
// The game's variables; a pair with an empty value keeps the variable out.
EnvironmentChanges gameEnvironment(const SettingsCatalogue& catalogue, bool headless);

// What a game start came to. A refusal that security software, Windows' app
// control or a quarantine explains carries the message saying so; any other
// failure (the folders, the settings save, the log) leaves it empty.
struct GameStart {
    bool started = false;
    std::wstring refusal;
    explicit operator bool() const { return started; }
};
// Saves the settings and starts the game; on success the model's gameProcess
// holds it. A start refused because the built game is gone leaves the state
// a start-up without it gives (NeedsBuild, with the reason).
GameStart launchGame(LauncherModel& model, bool headless);
// Run on every WM_TIMER tick: once the game has ended, returns to Ready or
// NeedsBuild, warns about an unexpected exit code, and ends the launcher when
// the user closed the window while the game ran.
void watchGameExit(LauncherModel& model);

}  // namespace quellmark::launcher
