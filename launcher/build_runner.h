// Building the game by running QuellmarkBuilder.exe: a hidden child at
// below-normal priority in a kill-on-close job, watched by the build thread,
// which turns the builder's PROGRESS and ERROR lines into worker results.
// The builder's exit code and the build stamp decide how the build ended.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "launcher/launcher.h"

namespace quellmark::launcher {

// Starts a build unless one runs or the game runs; moves to Building (or
// BuildFailed when the builder cannot be started). While a support report
// still looks at the last build, the build is only noted, and starts when
// the look ends. Returns false when it did nothing.
bool startBuild(LauncherModel& model);
// The LastBuildRead result on the window thread: the support report has seen
// what the last build left; a build asked for meanwhile starts now.
void onLastBuildRead(LauncherModel& model);
// A BuildLine result on the window thread: a percent with the step's name, or
// -1 with the builder's error.
void applyBuildLine(LauncherModel& model, int32_t percent, const std::wstring& text);
// The BuildFinished result on the window thread.
void finishBuild(LauncherModel& model, DWORD exitCode);
// Ends the builder's job (the builder and everything it started), waits for
// it and closes its handles; nothing when no builder is held.
void releaseBuilder(LauncherModel& model);

}  // namespace quellmark::launcher
