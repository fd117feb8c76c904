// Whether the game folder holds a finished build of this launcher's version:
// the game executable exists and the build stamp names the launcher's version.
// A stale stamp from an older release therefore asks for a new build.
#pragma once

#include <filesystem>
#include <string>

namespace quellmark::launcher {

// Reads nothing but the game executable's status and build-stamp.json; never fails.
bool isGameBuilt(const std::filesystem::path& gameFolder);
// The stamp of this version vouches for a game program that is not there:
// on a player's PC, the work of an antivirus's quarantine.
bool isGameProgramRemoved(const std::filesystem::path& gameFolder);

// What the home page's one status line says of that: the file, the likely
// cause and what to do.
std::wstring gameProgramRemovedText();

struct LauncherModel;
// The state a verified disc leads to: Ready when the game is built, else
// NeedsBuild, with the reason on the status line when the game program was
// removed behind the stamp's back.
void settleBuiltState(LauncherModel& model);

}  // namespace quellmark::launcher
