#include "launcher/settings/key_names.h"

#include <gtest/gtest.h>

namespace quellmark::launcher {
namespace {

TEST(KeyNamesTest, ScanCodesNameThePhysicalKey) {
    struct Case {
        uint32_t scanCode;
        bool extended;
        std::string name;
    };
    const Case cases[] = {
        {1, false, "Escape"},     {2, false, "1"},           {11, false, "0"},         {14, false, "Backspace"},
        {16, false, "Q"},         {28, false, "Return"},     {29, false, "Left Ctrl"}, {30, false, "A"},
        {41, false, "`"},         {43, false, "\\"},         {50, false, "M"},         {53, false, "/"},
        {55, false, "Keypad *"},  {57, false, "Space"},      {58, false, "CapsLock"},  {59, false, "F1"},
        {68, false, "F10"},       {71, false, "Keypad 7"},   {74, false, "Keypad -"},  {78, false, "Keypad +"},
        {83, false, "Keypad ."},  {87, false, "F11"},        {88, false, "F12"},
        // No name: unbindable.
        {0, false, ""},           {69, false, ""},           {70, false, ""},          {84, false, ""},
        {86, false, ""},          {89, false, ""},           {255, false, ""},
        // The extended flag selects the other key on the same code.
        {28, true, "Keypad Enter"}, {29, true, "Right Ctrl"}, {53, true, "Keypad /"}, {56, true, "Right Alt"},
        {71, true, "Home"},       {72, true, "Up"},          {73, true, "PageUp"},     {75, true, "Left"},
        {77, true, "Right"},      {79, true, "End"},         {80, true, "Down"},       {81, true, "PageDown"},
        {82, true, "Insert"},     {83, true, "Delete"},      {91, true, ""},           {30, true, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keyNameForScanCode(c.scanCode, c.extended), c.name) << c.scanCode << " " << c.extended;
    }
}

TEST(KeyNamesTest, MouseNamesAndDisplayNames) {
    EXPECT_EQ(mouseKeyName(WM_LBUTTONDOWN, 0), "Mouse1");
    EXPECT_EQ(mouseKeyName(WM_MBUTTONDOWN, 0), "Mouse2");
    EXPECT_EQ(mouseKeyName(WM_RBUTTONDOWN, 0), "Mouse3");
    EXPECT_EQ(mouseKeyName(WM_XBUTTONDOWN, MAKEWPARAM(0, XBUTTON1)), "Mouse4");
    EXPECT_EQ(mouseKeyName(WM_XBUTTONDOWN, MAKEWPARAM(0, XBUTTON2)), "Mouse5");
    EXPECT_EQ(mouseKeyName(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA)), "MouseWheelUp");
    EXPECT_EQ(mouseKeyName(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA))), "MouseWheelDown");
    EXPECT_EQ(mouseKeyName(WM_MOUSEWHEEL, MAKEWPARAM(0, 0)), "MouseWheelDown");
    EXPECT_EQ(mouseKeyName(WM_LBUTTONUP, 0), "");

    const std::pair<std::string, std::wstring> cases[] = {
        {"Mouse1", L"Left click"},      {"mouse2", L"Middle click"},       {"MOUSE3", L"Right click"},
        {"Mouse4", L"Mouse button 4"},  {"Mouse5", L"Mouse button 5"},     {"MouseWheelUp", L"Wheel up"},
        {"mousewheeldown", L"Wheel down"}, {"None", L"\u2014"},            {"none", L"\u2014"},
        {"Left Ctrl", L"Left Ctrl"},    {"Mouse6", L"Mouse6"},            {"\xC3\xA9", L"\u00E9"},
        {"", L""},
    };
    for (const auto& [name, display] : cases) EXPECT_EQ(keyDisplayName(name), display) << name;
}

}  // namespace
}  // namespace quellmark::launcher
