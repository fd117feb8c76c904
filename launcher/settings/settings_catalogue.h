// The launcher's fixed list of settings. Every setting, the numeric ones
// included, is a list of choices the user steps through; what is stored in
// launcher.ini and translated for the game is the stored value of the current
// choice. One catalogue is built at start and shared by the settings files,
// the settings page and the game launch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quellmark::launcher {

struct Choice {
    std::wstring label;  // shown on the settings page
    std::string value;   // stored value; may be empty
};

struct Setting {
    std::string key;  // unique, compared exactly
    int32_t section = 0;
    std::wstring label;
    std::wstring help;
    std::vector<Choice> choices;  // never empty
    int32_t defaultIndex = 0;
    int32_t currentIndex = 0;
    bool isAction = false;  // a button row: one choice, never stored
};

// The sections of the settings page, in page order.
enum SettingsSection : int32_t {
    DisplaySection = 0,
    GraphicsSection = 1,
    ControlsSection = 2,
    AudioSection = 3,
    AdvancedSection = 4,
};
constexpr int32_t settingsSectionCount = 5;
// The upper-case name shown on a section's tab.
const wchar_t* settingsSectionName(int32_t section);

using SettingsCatalogue = std::vector<Setting>;

void buildSettingsCatalogue(SettingsCatalogue& catalogue);
void addSetting(SettingsCatalogue& catalogue, const std::string& key, int32_t section, const std::wstring& label,
                const std::wstring& help, std::vector<Choice> choices, int32_t defaultIndex);
void addAction(SettingsCatalogue& catalogue, const std::string& key, int32_t section, const std::wstring& label,
               const std::wstring& help, const std::wstring& buttonText);
std::vector<Choice> offOnChoices();
std::vector<Choice> numberChoices(double start, double end, double step, int decimals, const std::wstring& suffix,
                                  double scale);

// Fails with "unknown setting <key>".
Setting& findSetting(SettingsCatalogue& catalogue, const std::string& key);
const Setting& findSetting(const SettingsCatalogue& catalogue, const std::string& key);
// Catalogue indices of one section's settings, in catalogue order.
std::vector<int32_t> settingsInSection(const SettingsCatalogue& catalogue, int32_t section);

const std::string& currentValue(const Setting& setting);
// A setting is on when its current choice is not its first one, whatever the stored values are.
bool isOn(const Setting& setting);
// Exactly two choices labelled "Off" then "On": drawn as a switch, toggled by any step.
bool isOffOnToggle(const Setting& setting);

}  // namespace quellmark::launcher
