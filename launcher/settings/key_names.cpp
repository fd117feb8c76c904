#include "launcher/settings/key_names.h"

#include <windowsx.h>

#include <cctype>
#include <iterator>

#include "common/text.h"

namespace quellmark::launcher {
namespace {

// Scan codes 0 to 88 of a key message without the extended flag; empty entries have no name.
const char* const scanCodeNames[89] = {
    "",         "Escape",   "1",         "2",          "3",        "4",        "5",         "6",        "7",
    "8",        "9",        "0",         "-",          "=",        "Backspace", "Tab",      "Q",        "W",
    "E",        "R",        "T",         "Y",          "U",        "I",        "O",         "P",        "[",
    "]",        "Return",   "Left Ctrl", "A",          "S",        "D",        "F",         "G",        "H",
    "J",        "K",        "L",         ";",          "'",        "`",        "Left Shift", "\\",      "Z",
    "X",        "C",        "V",         "B",          "N",        "M",        ",",         ".",        "/",
    "Right Shift", "Keypad *", "Left Alt", "Space",    "CapsLock", "F1",       "F2",        "F3",       "F4",
    "F5",       "F6",       "F7",        "F8",         "F9",       "F10",      "",          "",         "Keypad 7",
    "Keypad 8", "Keypad 9", "Keypad -",  "Keypad 4",   "Keypad 5", "Keypad 6", "Keypad +",  "Keypad 1", "Keypad 2",
    "Keypad 3", "Keypad 0", "Keypad .",  "",           "",         "",         "F11",       "F12",
};

struct ExtendedName {
    uint32_t scanCode;
    const char* name;
};

constexpr ExtendedName extendedNames[] = {
    {28, "Keypad Enter"}, {29, "Right Ctrl"}, {53, "Keypad /"}, {56, "Right Alt"}, {71, "Home"},
    {72, "Up"},           {73, "PageUp"},     {75, "Left"},     {77, "Right"},     {79, "End"},
    {80, "Down"},         {81, "PageDown"},   {82, "Insert"},   {83, "Delete"},
};

struct DisplayName {
    const char* name;
    const wchar_t* display;
};

constexpr DisplayName displayNames[] = {
    {"Mouse1", L"Left click"},       {"Mouse2", L"Middle click"},     {"Mouse3", L"Right click"},
    {"Mouse4", L"Mouse button 4"},   {"Mouse5", L"Mouse button 5"},   {"MouseWheelUp", L"Wheel up"},
    {"MouseWheelDown", L"Wheel down"}, {"None", L"\u2014"},
};

bool equalsIgnoringCase(const std::string& a, const char* b) {
    const std::string other(b);
    if (a.size() != other.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(other[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string keyNameForScanCode(uint32_t scanCode, bool extended) {
    if (extended) {
        for (const ExtendedName& entry : extendedNames) {
            if (entry.scanCode == scanCode) return entry.name;
        }
        return {};
    }
    return scanCode < std::size(scanCodeNames) ? scanCodeNames[scanCode] : "";
}

std::string mouseKeyName(UINT message, WPARAM wParam) {
    switch (message) {
        case WM_LBUTTONDOWN: return "Mouse1";
        case WM_MBUTTONDOWN: return "Mouse2";
        case WM_RBUTTONDOWN: return "Mouse3";
        case WM_XBUTTONDOWN: return GET_XBUTTON_WPARAM(wParam) == XBUTTON1 ? "Mouse4" : "Mouse5";
        case WM_MOUSEWHEEL: return GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? "MouseWheelUp" : "MouseWheelDown";
        default: return {};
    }
}

std::wstring keyDisplayName(const std::string& name) {
    for (const DisplayName& entry : displayNames) {
        if (equalsIgnoringCase(name, entry.name)) return entry.display;
    }
    return utf8ToWide(name);
}

}  // namespace quellmark::launcher
