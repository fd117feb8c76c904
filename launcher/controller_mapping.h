// What a game controller's state means to the launcher's pages. The window
// reads the controller about 30 times a second; each reading goes through a
// ControllerMapping, which turns the changes since the last one into the few
// inputs the pages know: a direction (the D-pad or the left stick, repeated
// while held as a keyboard repeats a key), A, B and the two shoulder
// buttons. Everything else on the controller means nothing here. Free of
// <windows.h>, so the mapping is tested as a plain function of readings and
// times.
#pragma once

#include <cstdint>
#include <vector>

namespace quellmark::launcher {

// The button bits and the stick range of the system's controller interface.
namespace gamepad {
inline constexpr uint16_t DpadUp = 0x0001;
inline constexpr uint16_t DpadDown = 0x0002;
inline constexpr uint16_t DpadLeft = 0x0004;
inline constexpr uint16_t DpadRight = 0x0008;
inline constexpr uint16_t LeftShoulder = 0x0100;
inline constexpr uint16_t RightShoulder = 0x0200;
inline constexpr uint16_t A = 0x1000;
inline constexpr uint16_t B = 0x2000;
// The platform's own figure for the left stick: nearer the centre is the stick at rest.
inline constexpr int32_t LeftStickDeadZone = 7849;
}  // namespace gamepad

struct GamepadReading {
    uint16_t buttons = 0;
    int16_t leftStickX = 0;
    int16_t leftStickY = 0;  // positive is up
};

enum class ControllerInput { Up, Down, Left, Right, Accept, Back, PreviousPage, NextPage };

// A held direction acts at once, again after this delay, then at this interval.
inline constexpr uint64_t directionRepeatDelayMs = 400;
inline constexpr uint64_t directionRepeatIntervalMs = 100;

class ControllerMapping {
public:
    // The inputs of one reading taken at nowMs (any steady clock in
    // milliseconds), in the order direction, page buttons, A, B. The first
    // reading after start() only notes what is held: a button held while the
    // launcher was not reading (in the game, in another window) is no press.
    std::vector<ControllerInput> next(const GamepadReading& reading, uint64_t nowMs);
    // Reading starts (again): what is held now is not pressed.
    void start() { started_ = false; }

private:
    bool started_ = false;
    uint16_t buttons_ = 0;
    int direction_ = -1;  // the held direction (a ControllerInput), -1 for none
    bool directionActs_ = false;  // false for a direction held since before start
    uint64_t nextRepeatMs_ = 0;
};

}  // namespace quellmark::launcher
