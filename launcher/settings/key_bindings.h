// Which key or mouse button stands for each of the 14 controller actions,
// as the game reads it from keybinds.ini in the game folder. Every change is
// saved at once; a name other than "None" is kept in at most one slot.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "common/shared_files.h"
#include "launcher/key_capture.h"

namespace quellmark::launcher {

struct KeyAction {
    const char* id;               // the key in keybinds.ini
    const wchar_t* label;         // ACTION column
    const wchar_t* consoleButton; // CONSOLE column
};

constexpr int32_t keyActionCount = 14;
extern const std::array<KeyAction, keyActionCount> keyActions;

// Slot 0 is the primary, slot 1 the alternate; "None" is an unbound slot.
struct KeyBindings {
    std::array<std::array<std::string, 2>, keyActionCount> slots;
};

// A missing file unbinds everything; an unreadable one throws.
void loadKeyBindings(KeyBindings& bindings, const std::filesystem::path& gameFolder);
// Rewrites the [player1] lines and keeps the rest of the file; errors escape.
void saveKeyBindings(const KeyBindings& bindings, const std::filesystem::path& gameFolder);
// Ends a running capture and binds the name to the selected slot, clearing it
// from every other slot; a failed save is ignored. Returns whether a capture
// was running, that is whether the window needs a repaint.
bool assignCapturedKey(KeyBindings& bindings, KeyCapture& capture, const std::string& name,
                       const std::filesystem::path& gameFolder);
// Unbinds one slot and saves; a failed save is ignored.
void clearBindingSlot(KeyBindings& bindings, int32_t row, int32_t slot, const std::filesystem::path& gameFolder);
// Puts the installed default layout in place of the user's file (a failed
// copy is ignored) and reloads the table.
void restoreDefaultLayout(KeyBindings& bindings, const std::filesystem::path& installationFolder,
                          const std::filesystem::path& gameFolder);

}  // namespace quellmark::launcher
