// Building the game by running QuellmarkBuilder.exe: a hidden child at
// below-normal priority in a kill-on-close job, watched by the build thread,
// which turns the builder's PROGRESS and ERROR lines into window messages.
// The builder's exit code and the build stamp decide how the build ended.
#pragma once

#include <windows.h>

#include <cstdint>

namespace quellmark::launcher {

// Starts a build unless one runs or the game runs; moves to Building (or
// BuildFailed when the builder cannot be started) and shows the home page.
void startBuild();
// MSG_BUILD_LINE on the window thread: takes ownership of the posted text.
void applyBuildLine(WPARAM percent, LPARAM text);
// MSG_BUILD_FINISHED on the window thread.
void finishBuild(DWORD exitCode);
// Ends the builder's job (the builder and everything it started), waits for
// it and closes its handles; nothing when no builder is held.
void releaseBuilder();

}  // namespace quellmark::launcher
