#include "launcher/settings/settings_page.h"

#include "common/files.h"
#include "launcher/input_routing.h"
#include "launcher/page_test_support.h"
#include "launcher/settings/line_file.h"

namespace quellmark::launcher {
namespace {

class SettingsPageTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        view.page = Page::Settings;
    }
    std::optional<std::string> stored(const std::string& key) {
        return getIniValue(readLines(model.folders.game / L"launcher.ini"), "settings", key);
    }
    const Setting& setting(const std::string& key) { return findSetting(model.settings, key); }
    void select(int32_t section, int32_t row) {
        view.currentSection = section;
        view.selectedSettingRow = row;
    }
};

TEST_F(SettingsPageTest, KeysMoveBetweenSectionsAndRows) {
    struct Case {
        int32_t section, row;
        WPARAM key;
        int32_t expectedSection, expectedRow;
    };
    const Case cases[] = {
        {AdvancedSection, 3, VK_TAB, DisplaySection, 0},
        {DisplaySection, 2, VK_NEXT, GraphicsSection, 0},
        {DisplaySection, 2, VK_PRIOR, DisplaySection, 0},
        {AudioSection, 1, VK_PRIOR, ControlsSection, 0},
        {AudioSection, 1, VK_DOWN, AudioSection, 1},
        {GraphicsSection, 0, VK_UP, GraphicsSection, 0},
        {GraphicsSection, 4, VK_DOWN, GraphicsSection, 5},
    };
    for (const Case& c : cases) {
        select(c.section, c.row);
        EXPECT_TRUE(handleKeyDown(launcher, c.key, 0));
        EXPECT_EQ(view.currentSection, c.expectedSection) << c.key;
        EXPECT_EQ(view.selectedSettingRow, c.expectedRow) << c.key;
    }
    EXPECT_FALSE(handleKeyDown(launcher, 'Q', 0));
    EXPECT_TRUE(handleKeyDown(launcher, VK_ESCAPE, 0));
    EXPECT_EQ(view.page, Page::Home);
}

TEST_F(SettingsPageTest, StepsClampListsToggleSwitchesAndSaveEveryTime) {
    select(AdvancedSection, 0);  // Console CPU speed, 300% of 100% to 400%
    for (int i = 0; i < 5; ++i) handleKeyDown(launcher, VK_RIGHT, 0);
    EXPECT_EQ(currentValue(setting("overclock")), "400");
    std::filesystem::remove(model.folders.game / L"launcher.ini");
    handleKeyDown(launcher, VK_RIGHT, 0);  // already at the end: unchanged but saved again
    EXPECT_EQ(stored("overclock"), "400");

    select(AdvancedSection, 3);  // Show FPS counter, Off
    handleKeyDown(launcher, VK_LEFT, 0);  // toggles do not clamp
    EXPECT_EQ(stored("fps"), "1");
    handleKeyDown(launcher, VK_SPACE, 0);
    EXPECT_EQ(stored("fps"), "0");
    EXPECT_TRUE(std::filesystem::exists(model.folders.game / L"settings.toml"));
    EXPECT_TRUE(std::filesystem::exists(model.folders.game / L"mods" / L"state.toml"));
}

TEST_F(SettingsPageTest, ClicksOnTheValueAreasStepTheirRow) {
    view.currentSection = ControlsSection;
    click(IncreaseValue, 1);  // Mouse sensitivity 0.30 -> 0.35
    EXPECT_EQ(view.selectedSettingRow, 1);
    EXPECT_EQ(stored("mouse_sens"), "0.35");
    click(DecreaseValue, 5);  // Stick deadzone 10% -> 5%
    EXPECT_EQ(view.selectedSettingRow, 5);
    EXPECT_EQ(stored("deadzone"), "0.05");
    click(SelectCategory, AudioSection);
    EXPECT_EQ(view.currentSection, AudioSection);
    EXPECT_EQ(view.selectedSettingRow, 0);
}

TEST_F(SettingsPageTest, BindingsRowOpensTheControlsPageAtTheFirstSlot) {
    view.keyCapture.selectedBindingRow = 9;
    view.keyCapture.selectedBindingSlot = 1;
    select(ControlsSection, 6);
    handleKeyDown(launcher, VK_LEFT, 0);
    EXPECT_EQ(view.page, Page::Controls);
    EXPECT_EQ(view.keyCapture.selectedBindingRow, 0);
    EXPECT_EQ(view.keyCapture.selectedBindingSlot, 0);
    EXPECT_FALSE(std::filesystem::exists(model.folders.game / L"launcher.ini"));
}

TEST_F(SettingsPageTest, RebuildRowDoesNothingWhileBuildingIsImpossible) {
    for (const LauncherState state : {CheckingDisc, Building, DiscProblem, GameRunning}) {
        model.state = state;
        select(AdvancedSection, 5);
        handleKeyDown(launcher, VK_RETURN, 0);  // would ask first; no question may appear here
        EXPECT_EQ(model.state, state);
        EXPECT_EQ(view.page, Page::Settings);
    }
}

TEST_F(SettingsPageTest, RestoreDefaultsTouchesOnlyTheCurrentSection) {
    findSetting(model.settings, "widescreen").currentIndex = 0;
    findSetting(model.settings, "filter").currentIndex = 2;
    findSetting(model.settings, "scanlines").currentIndex = 3;
    view.currentSection = GraphicsSection;
    click(RestoreDefaults);
    EXPECT_EQ(currentValue(setting("filter")), "smart");
    EXPECT_EQ(currentValue(setting("scanlines")), "0");
    EXPECT_EQ(currentValue(setting("widescreen")), "0");
    EXPECT_EQ(stored("widescreen"), "0");
    EXPECT_EQ(stored("filter"), "smart");
}

TEST_F(SettingsPageTest, RowsDrawSwitchesListsAndPositionBars) {
    view.currentSection = AdvancedSection;
    view.selectedSettingRow = 0;
    CanvasPixels canvas = paint();
    // Row 1, Frame interpolation, is a switch that is off: track in Divider, knob on the left.
    EXPECT_EQ(canvas.at(880, 186 + 2), palette::Divider);
    EXPECT_EQ(canvas.at(865, 186 + 5), palette::TextMuted);
    // Row 0, Console CPU speed at 300% (index 8 of 13): position bar 8 * 134 / 12 = 89 units.
    EXPECT_EQ(canvas.at(710 + 88, 167), palette::Accent);
    EXPECT_EQ(canvas.at(710 + 89, 167), palette::Divider);
    // The selected row is highlighted with an accent edge.
    EXPECT_EQ(canvas.at(251, 145), palette::Accent);
    EXPECT_EQ(canvas.at(400, 142), palette::PanelHover);

    // Fast-forward speed has five choices: no position bar.
    EXPECT_EQ(canvas.at(720, 222 + 17), palette::Background);
    // At the first choice the bar's filled part is empty.
    findSetting(model.settings, "overclock").currentIndex = 0;
    EXPECT_EQ(paint().at(710, 167), palette::Divider);

    // Stepping interp on turns its switch on.
    click(IncreaseValue, 1);
    canvas = paint();
    EXPECT_EQ(canvas.at(880, 186 + 2), palette::Accent);
    EXPECT_EQ(canvas.at(893, 186 + 5), palette::Background);
    EXPECT_EQ(stored("interp"), "0");
}

TEST_F(SettingsPageTest, StaleRowIsClampedWhenPainted) {
    view.currentSection = AudioSection;
    view.selectedSettingRow = 9;
    paint();
    EXPECT_EQ(view.selectedSettingRow, 1);
}

}  // namespace
}  // namespace quellmark::launcher
