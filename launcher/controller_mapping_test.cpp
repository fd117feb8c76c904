#include "launcher/controller_mapping.h"

#include <gtest/gtest.h>

#include <string>

namespace quellmark::launcher {
namespace {

using enum ControllerInput;

struct Step {
    uint64_t ms;
    GamepadReading reading;
    std::vector<ControllerInput> inputs;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
};

constexpr GamepadReading rest{};
constexpr GamepadReading pressed(uint16_t buttons) { return {buttons, 0, 0}; }
constexpr GamepadReading stick(int16_t x, int16_t y) { return {0, x, y}; }

TEST(ControllerMappingTest, ReadingsBecomeThePagesInputs) {
    const Case cases[] = {
        {"the first reading only notes what is held",
         {{0, pressed(gamepad::A | gamepad::DpadDown), {}}, {30, pressed(gamepad::A | gamepad::DpadDown), {}},
          {60, rest, {}}, {90, pressed(gamepad::A), {Accept}}}},
        {"buttons act when pressed, not while held or released",
         {{0, rest, {}},
          {30, pressed(gamepad::B), {Back}},
          {60, pressed(gamepad::B), {}},
          {900, pressed(gamepad::B), {}},
          {930, rest, {}},
          {960, pressed(gamepad::LeftShoulder), {PreviousPage}},
          {990, pressed(gamepad::RightShoulder), {NextPage}}}},
        {"buttons pressed together act in a fixed order, after the direction",
         {{0, rest, {}},
          {30, pressed(gamepad::B | gamepad::A | gamepad::RightShoulder | gamepad::DpadLeft),
           {Left, NextPage, Accept, Back}}}},
        {"other buttons mean nothing",
         {{0, rest, {}}, {30, pressed(0x0010 | 0x0020 | 0x0040 | 0x0080 | 0x4000 | 0x8000), {}}}},
        {"each D-pad direction",
         {{0, rest, {}},
          {30, pressed(gamepad::DpadUp), {Up}},
          {60, pressed(gamepad::DpadDown), {Down}},
          {90, pressed(gamepad::DpadLeft), {Left}},
          {120, pressed(gamepad::DpadRight), {Right}}}},
        {"a held direction repeats after 400 ms, then every 100 ms",
         {{0, rest, {}},
          {1000, pressed(gamepad::DpadDown), {Down}},
          {1399, pressed(gamepad::DpadDown), {}},
          {1400, pressed(gamepad::DpadDown), {Down}},
          {1450, pressed(gamepad::DpadDown), {}},
          {1500, pressed(gamepad::DpadDown), {Down}},
          {1600, pressed(gamepad::DpadDown), {Down}},
          {1650, rest, {}},
          {1700, pressed(gamepad::DpadDown), {Down}},
          {1800, pressed(gamepad::DpadDown), {}}}},
        {"a late reading repeats once, then the interval counts from it",
         {{0, rest, {}},
          {0, pressed(gamepad::DpadUp), {Up}},
          {1000, pressed(gamepad::DpadUp), {Up}},
          {1050, pressed(gamepad::DpadUp), {}},
          {1100, pressed(gamepad::DpadUp), {Up}}}},
        {"the stick outside the dead zone of 7849 is a direction",
         {{0, rest, {}},
          {30, stick(0, 7849), {}},
          {60, stick(0, 7850), {Up}},
          {90, stick(0, -7850), {Down}},
          {120, stick(-7850, 0), {Left}},
          {150, stick(32767, 0), {Right}},
          {180, stick(-7849, -7849), {}}}},
        {"the stronger axis of the stick wins",
         {{0, rest, {}}, {30, stick(20000, -12000), {Right}}, {60, stick(12000, -20000), {Down}}}},
        {"the D-pad wins over the stick",
         {{0, rest, {}}, {30, GamepadReading{gamepad::DpadUp, 0, -32768}, {Up}}}},
        {"a direction held since before reading started acts only once pressed again",
         {{0, pressed(gamepad::DpadRight), {}},
          {500, pressed(gamepad::DpadRight), {}},
          {600, pressed(gamepad::DpadLeft), {Left}},
          {1000, pressed(gamepad::DpadLeft), {Left}}}},
    };
    for (const Case& c : cases) {
        ControllerMapping mapping;
        mapping.start();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            EXPECT_EQ(mapping.next(step.reading, step.ms), step.inputs) << c.name << ", step " << i;
        }
    }
}

TEST(ControllerMappingTest, StartingAgainForgetsWhatWasHeld) {
    ControllerMapping mapping;
    mapping.start();
    mapping.next(rest, 0);
    EXPECT_EQ(mapping.next(pressed(gamepad::DpadDown), 30), std::vector{Down});
    // The launcher stops reading (another window came to the front) and starts again with A held and Down still held.
    mapping.start();
    EXPECT_TRUE(mapping.next(pressed(gamepad::A | gamepad::DpadDown), 5000).empty());
    EXPECT_TRUE(mapping.next(pressed(gamepad::A | gamepad::DpadDown), 6000).empty());
    EXPECT_EQ(mapping.next(pressed(gamepad::A), 6030), std::vector<ControllerInput>{});
    EXPECT_EQ(mapping.next(pressed(gamepad::DpadDown), 6060), std::vector{Down});
}

}  // namespace
}  // namespace quellmark::launcher
