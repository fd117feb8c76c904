// The settings page of the window: the settings catalogue one section at a
// time, with section tabs on the left, the section's rows in the middle and
// the help text of the selected row below. Its place on the page (section
// and row) is kept in the view; the changes themselves are actions.
#pragma once

#include <windows.h>

#include "launcher/launcher_view.h"
#include "launcher/settings/settings_catalogue.h"

namespace quellmark::launcher {

void paintSettingsPage(HDC dc, LauncherView& view, const SettingsCatalogue& settings);

}  // namespace quellmark::launcher
