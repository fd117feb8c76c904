// The first page: title art, the four feature claims, the launcher's state
// as a status line with a progress bar, the main button whose caption and
// availability follow the state, and the four smaller buttons.
#pragma once

#include <windows.h>

#include <string>

#include "launcher/launcher.h"

namespace quellmark::launcher {

// The texts a state shows; percent is progressPercent.
// errorText: why a build failed; rebuildReason: why a game once built has
// to be built again (empty for a first build).
std::wstring statusLineText(LauncherState state, int percent, const std::wstring& statusText,
                            const std::wstring& errorText, const std::wstring& rebuildReason = {});
std::wstring mainButtonCaption(LauncherState state, int percent);
bool mainButtonEnabled(LauncherState state);

void paintHomePage(HDC dc, LauncherView& view, const LauncherModel& model);

}  // namespace quellmark::launcher
