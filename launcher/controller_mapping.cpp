#include "launcher/controller_mapping.h"

#include <cstdlib>

namespace quellmark::launcher {
namespace {

// The D-pad wins over the stick; of the stick, its stronger axis outside the dead zone.
int directionOf(const GamepadReading& reading) {
    const uint16_t b = reading.buttons;
    if (b & gamepad::DpadUp) return static_cast<int>(ControllerInput::Up);
    if (b & gamepad::DpadDown) return static_cast<int>(ControllerInput::Down);
    if (b & gamepad::DpadLeft) return static_cast<int>(ControllerInput::Left);
    if (b & gamepad::DpadRight) return static_cast<int>(ControllerInput::Right);
    const int32_t x = reading.leftStickX;
    const int32_t y = reading.leftStickY;
    if (std::abs(x) > std::abs(y)) {
        if (std::abs(x) > gamepad::LeftStickDeadZone) {
            return static_cast<int>(x < 0 ? ControllerInput::Left : ControllerInput::Right);
        }
    } else if (std::abs(y) > gamepad::LeftStickDeadZone) {
        return static_cast<int>(y > 0 ? ControllerInput::Up : ControllerInput::Down);
    }
    return -1;
}

}  // namespace

std::vector<ControllerInput> ControllerMapping::next(const GamepadReading& reading, uint64_t nowMs) {
    std::vector<ControllerInput> inputs;
    const int direction = directionOf(reading);
    if (!started_) {
        started_ = true;
        buttons_ = reading.buttons;
        direction_ = direction;
        directionActs_ = false;
        return inputs;
    }

    if (direction != direction_) {
        direction_ = direction;
        directionActs_ = direction >= 0;
        if (directionActs_) {
            inputs.push_back(static_cast<ControllerInput>(direction));
            nextRepeatMs_ = nowMs + directionRepeatDelayMs;
        }
    } else if (directionActs_ && nowMs >= nextRepeatMs_) {
        inputs.push_back(static_cast<ControllerInput>(direction));
        // A late reading repeats once, not for every interval it missed.
        nextRepeatMs_ += directionRepeatIntervalMs;
        if (nextRepeatMs_ <= nowMs) nextRepeatMs_ = nowMs + directionRepeatIntervalMs;
    }

    const uint16_t pressed = static_cast<uint16_t>(reading.buttons & ~buttons_);
    buttons_ = reading.buttons;
    if (pressed & gamepad::LeftShoulder) inputs.push_back(ControllerInput::PreviousPage);
    if (pressed & gamepad::RightShoulder) inputs.push_back(ControllerInput::NextPage);
    if (pressed & gamepad::A) inputs.push_back(ControllerInput::Accept);
    if (pressed & gamepad::B) inputs.push_back(ControllerInput::Back);
    return inputs;
}

}  // namespace quellmark::launcher
