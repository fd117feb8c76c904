// The 31 settings of the launcher, in the order of the settings page.
#include "launcher/settings/settings_catalogue.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <initializer_list>
#include <stdexcept>
#include <utility>

namespace quellmark::launcher {
namespace {

// Keeps the order of the list, which matters because defaults are given as positions and isOn
// treats the first choice as off. The literals are copied into the strings that each Choice owns.
std::vector<Choice> choices(std::initializer_list<std::pair<const wchar_t*, const char*>> list) {
    std::vector<Choice> result;
    for (const auto& [label, value] : list) result.push_back({label, value});
    return result;
}

// The deadzone is stored as a fraction of full travel but shown as a whole percentage.
void showDeadzoneAsPercent(Setting& deadzone) {
    for (Choice& choice : deadzone.choices) {
        // Rounds instead of truncating, since a decimal fraction is rarely exact in binary and a
        // product just under a whole number would lose one percent.
        const long percent = std::lround(std::strtod(choice.value.c_str(), nullptr) * 100.0);
        // Only the label changes; the choice shown as "10%" still stores "0.10".
        choice.label = std::to_wstring(percent) + L"%";
    }
}

// The order of the calls here and in the functions below is the order of the rows within a
// section. The last argument of addSetting is the position of the default choice, not its stored
// value.
void addDisplaySettings(SettingsCatalogue& c) {
    // Position and stored value differ here: default 0 is the first choice, which stores "1".
    addSetting(c, "window_mode", DisplaySection, L"Window mode",
               L"Borderless fullscreen uses your desktop resolution. Alt+Enter switches while playing.",
               choices({{L"Borderless fullscreen", "1"}, {L"Windowed", "0"}, {L"Exclusive fullscreen", "2"}}), 0);
    addSetting(c, "window_width", DisplaySection, L"Window size", L"Width of the game window when it is not fullscreen.",
               choices({{L"Automatic", ""},
                        {L"1280 wide", "1280"},
                        {L"1600 wide", "1600"},
                        {L"1920 wide", "1920"},
                        {L"2560 wide", "2560"}}),
               0);
    addSetting(c, "widescreen", DisplaySection, L"Widescreen 16:9",
               L"Widens the 3D view with real extra scenery. Menus and movies keep their shape. Off plays in the "
               L"original 4:3.",
               offOnChoices(), 1);
    // "Off (lowest latency)" is not the plain label "Off", and there are three choices, so
    // isOffOnToggle does not take this for a switch.
    addSetting(c, "vsync", DisplaySection, L"Vertical sync",
               L"Off gives the lowest input lag and suits G-SYNC / FreeSync screens. Turn it on if you see tearing.",
               choices({{L"Off (lowest latency)", "immediate"}, {L"On", "on"}, {L"Adaptive", "adaptive"}}), 0);
    addSetting(c, "low_latency", DisplaySection, L"Low-latency input",
               L"Reads your controls as late as possible before each frame.", offOnChoices(), 1);
}

void addGraphicsSettings(SettingsCatalogue& c) {
    // Default 3 is the fourth choice, "4x", which draws 1280 x 960.
    addSetting(c, "resolution", GraphicsSection, L"Internal resolution",
               L"Draws the 3D world at a multiple of the original 320 x 240.",
               choices({{L"1x (original)", "1"}, {L"2x", "2"}, {L"3x", "3"}, {L"4x", "4"}}), 3);
    addSetting(c, "filter", GraphicsSection, L"Texture filtering",
               L"Smart smooths the world while keeping sprites, weapons and text crisp.",
               choices({{L"Smart", "smart"}, {L"Smooth everywhere", "bilinear"}, {L"Original pixels", "nearest"}}), 0);
    // The need for Smart filtering is stated in the help text only; the catalogue does not tie
    // this setting to "filter".
    addSetting(c, "tile_blend", GraphicsSection, L"Terrain seam blending",
               L"Blends colour and light across the edges of terrain tiles. Needs Smart filtering.", offOnChoices(), 1);
    addSetting(c, "crack_fill", GraphicsSection, L"Close polygon gaps",
               L"Hides the hairline gaps between polygons that show at high resolution.", offOnChoices(), 1);
    addSetting(c, "geometry", GraphicsSection, L"Geometry correction", L"Keeps polygons steady instead of wobbling (PGXP).",
               offOnChoices(), 1);
    addSetting(c, "perspective", GraphicsSection, L"Perspective-correct textures",
               L"Removes the warping of textures on walls and floors.", offOnChoices(), 1);
    // "Off" is the last choice and stores "nearest", so isOn does not tell whether smoothing is
    // active: it is false for Bicubic and true for Off.
    addSetting(c, "fmv_filter", GraphicsSection, L"Movie smoothing", L"How the full-motion videos are scaled up.",
               choices({{L"Bicubic", "bicubic"}, {L"Bilinear", "bilinear"}, {L"Sharp", "sharp"}, {L"Off", "nearest"}}),
               0);
    addSetting(c, "fmv_fill", GraphicsSection, L"Enlarge movies",
               L"Shows the movies' whole picture as large as your screen allows.", offOnChoices(), 1);
    addSetting(c, "screen", GraphicsSection, L"Screen style", L"Colour response of a television.",
               choices({{L"Clean", "raw"}, {L"CRT", "crt"}, {L"Composite", "composite"}, {L"Trinitron", "trinitron"}}),
               0);
    // Starts with "Off" but has four strengths, so it is stepped through as a list instead of
    // being drawn as a switch.
    addSetting(c, "scanlines", GraphicsSection, L"Scanlines", L"TV scanlines. F6 switches them while playing.",
               choices({{L"Off", "0"}, {L"Light", "0.25"}, {L"Medium", "0.5"}, {L"Strong", "0.75"}}), 0);
    addSetting(c, "smooth_scaling", GraphicsSection, L"Smooth screen scaling",
               L"Softens the final picture when it is scaled to your screen.", offOnChoices(), 0);
}

void addControlsSettings(SettingsCatalogue& c) {
    addSetting(c, "mouselook", ControlsSection, L"Mouse look",
               L"Turn with the mouse. Off uses the original turning on keys or controller.", offOnChoices(), 1);
    // Twenty values from 0.05 to 1.00. Default 5 is 0.05 + 5 * 0.05 = 0.30, so changing the start
    // or the step also moves the default.
    addSetting(c, "mouse_sens", ControlsSection, L"Mouse sensitivity", L"How far the view turns per mouse movement.",
               numberChoices(0.05, 1.0, 0.05, 2, L"", 1), 5);
    addSetting(c, "smooth_yaw", ControlsSection, L"Smooth turning",
               L"Spreads each mouse movement evenly over the frames it spans.", offOnChoices(), 1);
    addSetting(c, "wheel_select", ControlsSection, L"Mouse wheel selects weapons",
               L"Scroll to change weapon. Hold R and scroll for psionic powers.", offOnChoices(), 1);
    addSetting(c, "pad", ControlsSection, L"Controller",
               L"Automatic uses a connected gamepad together with keyboard and mouse.",
               choices({{L"Automatic", "auto"}, {L"Keyboard and mouse only", "keyboard"}}), 0);
    // Seven values from 0.00 to 0.30, default 2 being 0.10. The two decimals needed for the stored
    // value also apply to the label, which at this point reads "10.00%".
    addSetting(c, "deadzone", ControlsSection, L"Stick deadzone", L"How far a stick must move before it counts.",
               numberChoices(0, 0.3, 0.05, 2, L"%", 100), 2);
    // Must directly follow the call that adds the deadzone, because it rewrites whichever setting
    // is last in the catalogue.
    showDeadzoneAsPercent(c.back());
    addAction(c, "bindings", ControlsSection, L"Keys and mouse buttons", L"See and change which key or button does what.",
              L"Open");
}

void addAudioSettings(SettingsCatalogue& c) {
    addSetting(c, "frequency", AudioSection, L"Output sample rate", L"Keypad + and - change the volume while playing.",
               choices({{L"44.1 kHz", "44100"}, {L"48 kHz", "48000"}}), 0);
    addSetting(c, "spu_hq", AudioSection, L"High-quality sound processing",
               L"More precise mixing of the console's sound chip.", offOnChoices(), 0);
}

void addAdvancedSettings(SettingsCatalogue& c) {
    // Thirteen values from 100 to 400; default 8 is 100 + 8 * 25 = 300.
    addSetting(c, "overclock", AdvancedSection, L"Console CPU speed",
               L"300% keeps busy scenes at 60 fps. 100% is the original console. Game speed is not affected.",
               numberChoices(100, 400, 25, 0, L"%", 1), 8);
    // "On" stores "0", so the state has to be taken from isOn and not from reading the stored
    // value as a number.
    addSetting(c, "interp", AdvancedSection, L"Frame interpolation (experimental)",
               L"Adds in-between frames up to your monitor's refresh rate.", choices({{L"Off", ""}, {L"On", "0"}}), 0);
    // Default 2 is "4x". The last choice stores the word "max", so code that reads this value
    // cannot count on a number.
    addSetting(c, "ff_speed", AdvancedSection, L"Fast-forward speed (hold Tab)",
               L"F9 keeps fast-forward on until you press it again.",
               choices({{L"2x", "2"}, {L"3x", "3"}, {L"4x", "4"}, {L"8x", "8"}, {L"Unlimited", "max"}}), 2);
    addSetting(c, "fps", AdvancedSection, L"Show FPS counter", L"F10 shows or hides it while playing.", offOnChoices(), 0);
    addSetting(c, "fast_loading", AdvancedSection, L"Faster loading (experimental)",
               L"Shortens disc loading. Not fully tested with this game.", offOnChoices(), 0);
    addAction(c, "rebuild", AdvancedSection, L"Rebuild the game",
              L"Builds the game again from your disc image, for example after a failed update.", L"Rebuild");
}

}  // namespace

// The names stand in the order of the SettingsSection values. A section outside the range gives an
// empty string, so the result is never null as long as the table has a name for each section.
const wchar_t* settingsSectionName(int32_t section) {
    static const wchar_t* const names[settingsSectionCount] = {L"DISPLAY", L"GRAPHICS", L"CONTROLS", L"AUDIO",
                                                                L"ADVANCED"};
    return section >= 0 && section < settingsSectionCount ? names[section] : L"";
}

// Appends to what the catalogue already holds, so it expects an empty one; a second call would
// repeat every key, and findSetting would return only the first of each.
void buildSettingsCatalogue(SettingsCatalogue& catalogue) {
    addDisplaySettings(catalogue);
    addGraphicsSettings(catalogue);
    addControlsSettings(catalogue);
    addAudioSettings(catalogue);
    addAdvancedSettings(catalogue);
}

// The default position fills both defaultIndex and currentIndex, so a new setting starts at its
// default. It is not checked here and must lie within choices, because currentValue indexes with
// it directly.
void addSetting(SettingsCatalogue& catalogue, const std::string& key, int32_t section, const std::wstring& label,
                const std::wstring& help, std::vector<Choice> choices, int32_t defaultIndex) {
    catalogue.push_back({key, section, label, help, std::move(choices), defaultIndex, defaultIndex, false});
}

void addAction(SettingsCatalogue& catalogue, const std::string& key, int32_t section, const std::wstring& label,
               const std::wstring& help, const std::wstring& buttonText) {
    // The button text becomes the label of a single choice. That keeps the rule that choices is
    // never empty, so currentValue works on an action row too.
    catalogue.push_back({key, section, label, help, {{buttonText, ""}}, 0, 0, true});
}

// Off comes first, so the position equals the stored number, isOn works, and a default of 1 means
// on.
std::vector<Choice> offOnChoices() { return {{L"Off", "0"}, {L"On", "1"}}; }

// Builds one choice per step from start to end, both included. The step must be positive or the
// loop would not end, and decimals must be fine enough for it: 0.75 with one decimal is stored as
// "0.8".
std::vector<Choice> numberChoices(double start, double end, double step, int decimals, const std::wstring& suffix,
                                  double scale) {
    std::vector<Choice> result;
    // The half-step margin keeps the last value although the running sum drifts.
    for (double x = start; x <= end + step / 2; x += step) {
        wchar_t label[32];
        // The scale and suffix go into the label alone; the value below is written from the plain
        // x. %ls names a wide string explicitly, which a bare %s in a wide format does not do on
        // every platform.
        std::swprintf(label, 32, L"%.*f%ls", decimals, x * scale, suffix.c_str());
        char value[32];
        std::snprintf(value, sizeof value, "%.*f", decimals, x);
        result.push_back({label, value});
    }
    return result;
}

Setting& findSetting(SettingsCatalogue& catalogue, const std::string& key) {
    // as_const selects the const overload below; without it this function would call itself
    // forever. Casting const away is valid because the caller passed a catalogue it may change.
    const Setting& found = findSetting(std::as_const(catalogue), key);
    return const_cast<Setting&>(found);
}

// Searches from the front and returns a reference into the vector, so adding settings afterwards
// can leave that reference dangling.
const Setting& findSetting(const SettingsCatalogue& catalogue, const std::string& key) {
    for (const Setting& setting : catalogue) {
        if (setting.key == key) return setting;
    }
    throw std::runtime_error("unknown setting " + key);
}

// Returns positions and not references, so they keep their meaning when settings are appended. An
// unknown section gives an empty list.
std::vector<int32_t> settingsInSection(const SettingsCatalogue& catalogue, int32_t section) {
    std::vector<int32_t> indices;
    for (size_t i = 0; i < catalogue.size(); ++i) {
        if (catalogue[i].section == section) indices.push_back(static_cast<int32_t>(i));
    }
    return indices;
}

const std::string& currentValue(const Setting& setting) {
    return setting.choices[static_cast<size_t>(setting.currentIndex)].value;
}

bool isOn(const Setting& setting) { return setting.currentIndex != 0; }

bool isOffOnToggle(const Setting& setting) {
    // The size is tested first, which keeps the two label lookups within bounds.
    return setting.choices.size() == 2 && setting.choices[0].label == L"Off" && setting.choices[1].label == L"On";
}

}  // namespace quellmark::launcher
