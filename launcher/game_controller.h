// The player's game controller, read through the system's xinput1_4.dll. The
// DLL is taken from the system folder only (never from beside the program)
// and kept while the window lives. A missing DLL, no controller or a failing
// call all read as no controller: the launcher then works as it always does.
//
// Asking an empty slot is slow on Windows, so the four slots are searched
// only now and then (findController); once a controller is found, only its
// slot is read (read), until it answers that it is gone.
#pragma once

#include <windows.h>

#include <optional>

#include "launcher/controller_mapping.h"

namespace quellmark::launcher {

class GameController {
public:
    GameController();
    GameController(const GameController&) = delete;
    GameController& operator=(const GameController&) = delete;
    ~GameController();

    bool connected() const { return slot_ >= 0; }
    // Looks through the four slots for a controller; true when one is connected.
    bool findController();
    // The connected controller's state; nothing (and no longer connected) when it is gone.
    std::optional<GamepadReading> read();

private:
    using GetState = DWORD(WINAPI*)(DWORD, void*);
    std::optional<GamepadReading> readSlot(int slot) const;

    HMODULE module_ = nullptr;
    GetState getState_ = nullptr;
    int slot_ = -1;
};

}  // namespace quellmark::launcher
