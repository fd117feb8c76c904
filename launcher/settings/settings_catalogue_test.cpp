/*
 * Checks the built catalogue as the rest of the launcher sees it: which settings each section
 * holds, what the generated number lists contain, and how toggles, actions and lookups behave. The
 * tests build their own catalogue through builtCatalogue, so a change to a current choice in one
 * cannot reach another. Adding, moving or relabelling a setting is expected to need an update
 * here, since keys, counts and defaults are spelled out.
 */
#include "launcher/settings/settings_catalogue.h"

#include <gtest/gtest.h>

#include "tests/support/error_message.h"

namespace quellmark::launcher {
namespace {

using testing::errorMessage;

SettingsCatalogue builtCatalogue() {
    SettingsCatalogue catalogue;
    buildSettingsCatalogue(catalogue);
    return catalogue;
}

std::vector<std::string> keysOf(const SettingsCatalogue& catalogue, const std::vector<int32_t>& indices) {
    std::vector<std::string> keys;
    for (int32_t index : indices) keys.push_back(catalogue[static_cast<size_t>(index)].key);
    return keys;
}

std::vector<std::wstring> labelsOf(const Setting& setting) {
    std::vector<std::wstring> labels;
    for (const Choice& choice : setting.choices) labels.push_back(choice.label);
    return labels;
}

std::vector<std::string> valuesOf(const Setting& setting) {
    std::vector<std::string> values;
    for (const Choice& choice : setting.choices) values.push_back(choice.value);
    return values;
}

TEST(SettingsCatalogueTest, SectionsHoldTheirSettingsInPageOrder) {
    const SettingsCatalogue catalogue = builtCatalogue();
    // The expected lists below hold 5 + 11 + 7 + 2 + 6 = 31 keys, so together with the section
    // checks this leaves no room for a setting outside the five sections.
    ASSERT_EQ(catalogue.size(), 31u);
    const std::vector<std::vector<std::string>> expected = {
        {"window_mode", "window_width", "widescreen", "vsync", "low_latency"},
        {"resolution", "filter", "tile_blend", "crack_fill", "geometry", "perspective", "fmv_filter", "fmv_fill",
         "screen", "scanlines", "smooth_scaling"},
        {"mouselook", "mouse_sens", "smooth_yaw", "wheel_select", "pad", "deadzone", "bindings"},
        {"frequency", "spu_hq"},
        {"overclock", "interp", "ff_speed", "fps", "fast_loading", "rebuild"},
    };
    for (int32_t section = 0; section < settingsSectionCount; ++section) {
        EXPECT_EQ(keysOf(catalogue, settingsInSection(catalogue, section)), expected[static_cast<size_t>(section)]);
    }
    // Section 5 is one past the last valid section.
    EXPECT_TRUE(settingsInSection(catalogue, 5).empty());
    EXPECT_STREQ(settingsSectionName(AdvancedSection), L"ADVANCED");
    for (const Setting& setting : catalogue) {
        EXPECT_EQ(setting.currentIndex, setting.defaultIndex) << setting.key;
        // The cast also catches a negative default, which would turn into a huge unsigned number
        // and fail the comparison.
        EXPECT_LT(static_cast<size_t>(setting.defaultIndex), setting.choices.size()) << setting.key;
    }
}

TEST(SettingsCatalogueTest, GeneratedNumberListsAndDeadzoneLabels) {
    const SettingsCatalogue catalogue = builtCatalogue();

    const Setting& sensitivity = findSetting(catalogue, "mouse_sens");
    // (1.00 - 0.05) / 0.05 + 1 = 20. The check stops the test on a wrong count, before positions
    // in the list are used.
    ASSERT_EQ(sensitivity.choices.size(), 20u);
    EXPECT_EQ(sensitivity.choices.front().value, "0.05");
    // The last value is reached by adding 0.05 nineteen times, so this fails if rounding drift
    // drops the end of the range.
    EXPECT_EQ(sensitivity.choices.back().value, "1.00");
    EXPECT_EQ(sensitivity.choices.back().label, L"1.00");
    EXPECT_EQ(currentValue(sensitivity), "0.30");
    EXPECT_EQ(sensitivity.choices[5].label, L"0.30");

    const Setting& deadzone = findSetting(catalogue, "deadzone");
    EXPECT_EQ(labelsOf(deadzone), (std::vector<std::wstring>{L"0%", L"5%", L"10%", L"15%", L"20%", L"25%", L"30%"}));
    // The stored values keep their two decimals although the labels are whole percentages.
    EXPECT_EQ(valuesOf(deadzone), (std::vector<std::string>{"0.00", "0.05", "0.10", "0.15", "0.20", "0.25", "0.30"}));
    EXPECT_EQ(deadzone.choices[static_cast<size_t>(deadzone.currentIndex)].label, L"10%");

    const Setting& overclock = findSetting(catalogue, "overclock");
    // (400 - 100) / 25 + 1 = 13.
    ASSERT_EQ(overclock.choices.size(), 13u);
    EXPECT_EQ(overclock.choices.front().label, L"100%");
    EXPECT_EQ(overclock.choices.back().label, L"400%");
    EXPECT_EQ(overclock.choices.back().value, "400");
    EXPECT_EQ(overclock.choices[static_cast<size_t>(overclock.currentIndex)].label, L"300%");
    EXPECT_EQ(currentValue(overclock), "300");

    // A suffix and a scale apply to the label only.
    const auto scaled = numberChoices(0.5, 1.0, 0.25, 1, L" x", 10);
    ASSERT_EQ(scaled.size(), 3u);
    // 1.0 * 10 with one decimal gives "10.0", followed by the suffix with its own leading space.
    EXPECT_EQ(scaled[2].label, L"10.0 x");
    EXPECT_EQ(scaled[2].value, "1.0");
}

TEST(SettingsCatalogueTest, StoredValuesTogglesAndActionRows) {
    SettingsCatalogue catalogue = builtCatalogue();
    EXPECT_EQ(valuesOf(findSetting(catalogue, "window_width")).front(), "");
    EXPECT_EQ(valuesOf(findSetting(catalogue, "interp")), (std::vector<std::string>{"", "0"}));
    EXPECT_EQ(valuesOf(findSetting(catalogue, "fmv_filter")).back(), "nearest");
    EXPECT_EQ(findSetting(catalogue, "fmv_filter").choices.back().label, L"Off");

    // Toggles are recognised by their labels, so interp counts although it stores "" and "0".
    int toggles = 0;
    for (const Setting& setting : catalogue) toggles += isOffOnToggle(setting) ? 1 : 0;
    // Two in display, six in graphics, three in controls, one in audio and three in advanced,
    // interp included.
    EXPECT_EQ(toggles, 15);
    EXPECT_TRUE(isOffOnToggle(findSetting(catalogue, "interp")));
    // Two choices are not enough: the labels must be "Off" and "On". The next line shows the
    // reverse, a first label "Off" with too many choices.
    EXPECT_FALSE(isOffOnToggle(findSetting(catalogue, "pad")));
    EXPECT_FALSE(isOffOnToggle(findSetting(catalogue, "scanlines")));

    // On means "not the first choice", whatever is stored.
    Setting& interp = findSetting(catalogue, "interp");
    EXPECT_FALSE(isOn(interp));
    // interp refers to the entry inside the catalogue, so this changes the catalogue itself.
    interp.currentIndex = 1;
    EXPECT_TRUE(isOn(interp));
    EXPECT_EQ(currentValue(interp), "0");
    // The default window mode stores "1" but is the first choice, so it does not count as on.
    EXPECT_FALSE(isOn(findSetting(catalogue, "window_mode")));

    for (const char* key : {"bindings", "rebuild"}) {
        const Setting& action = findSetting(catalogue, key);
        EXPECT_TRUE(action.isAction) << key;
        // Stops before choices[0] is read should the list be empty.
        ASSERT_EQ(action.choices.size(), 1u) << key;
        EXPECT_EQ(action.choices[0].value, "") << key;
    }
    EXPECT_EQ(findSetting(catalogue, "bindings").choices[0].label, L"Open");
    EXPECT_EQ(findSetting(catalogue, "rebuild").choices[0].label, L"Rebuild");
    int actions = 0;
    for (const Setting& setting : catalogue) actions += setting.isAction ? 1 : 0;
    EXPECT_EQ(actions, 2);
}

TEST(SettingsCatalogueTest, KeysAreComparedExactly) {
    const SettingsCatalogue catalogue = builtCatalogue();
    // The key is repeated in the message unchanged, trailing space included, which shows that the
    // lookup does not trim it.
    EXPECT_EQ(errorMessage([&] { findSetting(catalogue, "overclock "); }), "unknown setting overclock ");
    EXPECT_EQ(errorMessage([&] { findSetting(catalogue, "Overclock"); }), "unknown setting Overclock");
    EXPECT_EQ(findSetting(catalogue, "vsync").label, L"Vertical sync");
}

}  // namespace
}  // namespace quellmark::launcher
