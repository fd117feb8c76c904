#include "launcher/game_controller.h"

#include <xinput.h>

namespace quellmark::launcher {

GameController::GameController()
    : module_(LoadLibraryExW(L"xinput1_4.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
    if (module_ == nullptr) return;
    // Through void (*)(), the one function type every other converts to without a warning.
    getState_ = reinterpret_cast<GetState>(reinterpret_cast<void (*)()>(GetProcAddress(module_, "XInputGetState")));
}

GameController::~GameController() {
    if (module_ != nullptr) FreeLibrary(module_);
}

bool GameController::findController() {
    slot_ = -1;
    for (int slot = 0; slot < XUSER_MAX_COUNT && slot_ < 0; ++slot) {
        if (readSlot(slot)) slot_ = slot;
    }
    return connected();
}

std::optional<GamepadReading> GameController::read() {
    if (slot_ < 0) return std::nullopt;
    std::optional<GamepadReading> reading = readSlot(slot_);
    if (!reading) slot_ = -1;
    return reading;
}

std::optional<GamepadReading> GameController::readSlot(int slot) const {
    if (getState_ == nullptr) return std::nullopt;
    XINPUT_STATE state{};
    if (getState_(static_cast<DWORD>(slot), &state) != ERROR_SUCCESS) return std::nullopt;
    return GamepadReading{state.Gamepad.wButtons, state.Gamepad.sThumbLX, state.Gamepad.sThumbLY};
}

}  // namespace quellmark::launcher
