// The names under which keys and mouse buttons are written to keybinds.ini,
// and the texts the controls page shows for them. Keyboard keys are named by
// scan code, so a binding means the same physical key on every layout.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace quellmark::launcher {

// Empty when the key has no name (it cannot be bound).
std::string keyNameForScanCode(uint32_t scanCode, bool extended);
// The name of a mouse button press or wheel turn (WM_LBUTTONDOWN, WM_MBUTTONDOWN,
// WM_RBUTTONDOWN, WM_XBUTTONDOWN, WM_MOUSEWHEEL with its wParam); empty for any other message.
std::string mouseKeyName(UINT message, WPARAM wParam);
// What a slot shows: the display name of a mouse name or "None" (any case), else the name itself.
std::wstring keyDisplayName(const std::string& name);

}  // namespace quellmark::launcher
