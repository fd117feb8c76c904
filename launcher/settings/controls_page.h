// The controls page of the window: the 14 controller actions with their
// primary and alternate keys. Clicking a slot (or Enter on it) starts a key
// capture: the next key, mouse button or wheel turn is bound to that slot
// and saved. The selected slot and the capture flags live in the view.
#pragma once

#include <windows.h>

#include "launcher/launcher_view.h"
#include "launcher/settings/key_bindings.h"

namespace quellmark::launcher {

void paintControlsPage(HDC dc, LauncherView& view, const KeyBindings& bindings);

}  // namespace quellmark::launcher
