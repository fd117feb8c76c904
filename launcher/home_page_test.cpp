#include "launcher/home_page.h"

#include "launcher/page_keys.h"
#include "launcher/page_test_support.h"

namespace quellmark::launcher {
namespace {

using HomePageTest = PageTest;

TEST_F(HomePageTest, StatesShowTheirTexts) {
    struct Case {
        LauncherState state;
        const wchar_t* status;
        const wchar_t* caption;
        bool enabled;
    };
    const Case cases[] = {
        {CheckingDisc, L"Checking your disc image...  37%", L"CHECKING DISC...", false},
        {Ready, L"Disc verified  /  Built on this PC  /  Ready to play", L"PLAY QUELLMARK", true},
        {NeedsBuild, L"Disc verified. The game has to be built on this PC once (about a minute).", L"BUILD THE GAME", true},
        {Building, L"Compiling...  37%", L"BUILDING...  37%", false},
        {BuildFailed, L"The build did not finish: disc mismatch", L"TRY THE BUILD AGAIN", true},
        {DiscProblem, L"Disc image missing or unsupported. Run Setup again and select your Quellmark USA image.",
         L"DISC NEEDS ATTENTION", false},
        {GameRunning, L"Game running. Your saves are kept in your Windows profile.", L"GAME RUNNING", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(statusLineText(c.state, 37, L"Compiling", L"disc mismatch"), c.status) << c.state;
        EXPECT_EQ(mainButtonCaption(c.state, 37), c.caption) << c.state;
        model.state = c.state;
        paint();
        EXPECT_EQ(zoneOf(MainButton).has_value(), c.enabled) << c.state;
        // Tabs, the main button when enabled, the four buttons.
        EXPECT_EQ(view.painted.zones().size(), c.enabled ? 8u : 7u) << c.state;
    }
    EXPECT_EQ(statusLineText(Building, 50, L"", L""), L"...  50%");
}

TEST_F(HomePageTest, ProgressBarFillsItsShareOf880Units) {
    const std::pair<int, int> cases[] = {{37, 325}, {0, 0}, {100, 880}, {150, 880}, {-5, 0}};
    for (const auto& [percent, filled] : cases) {
        model.state = Building;
        model.progressPercent = percent;
        const CanvasPixels canvas = paint();
        if (filled > 0) {
            EXPECT_EQ(canvas.at(40 + filled - 1, 405), palette::Accent) << percent;
        }
        if (filled < 880) {
            EXPECT_EQ(canvas.at(40 + filled, 405), palette::Divider) << percent;
        }
    }
    model.state = Ready;
    EXPECT_EQ(paint().at(100, 405), palette::Background);
}

TEST_F(HomePageTest, WarningStatesUseTheWarningDot) {
    for (const LauncherState state : {BuildFailed, DiscProblem, Ready, CheckingDisc}) {
        model.state = state;
        const bool warning = state == BuildFailed || state == DiscProblem;
        EXPECT_EQ(paint().at(43, 384), warning ? palette::WarningDot : palette::Accent) << state;
    }
}

TEST_F(HomePageTest, ButtonsShowHoverAndPress) {
    // A primary button only changes when pressed.
    view.hoverZone = ZoneKey{MainButton, 0, 0};
    EXPECT_EQ(paint().at(50, 430), palette::Accent);
    view.pressedAction = MainButton;
    EXPECT_EQ(paint().at(50, 430), palette::AccentPressed);
    // A secondary button lights up and gets an accent line along its bottom when hovered.
    view.hoverZone = ZoneKey{OpenSaves, 0, 0};
    view.pressedAction = -1;
    CanvasPixels canvas = paint();
    EXPECT_EQ(canvas.at(500, 512), palette::PanelHover);
    EXPECT_EQ(canvas.at(500, 553), palette::Accent);
    EXPECT_EQ(canvas.at(50, 512), palette::Panel);
    // A disabled main button shows neither.
    model.state = Building;
    view.hoverZone = ZoneKey{MainButton, 0, 0};
    view.pressedAction = MainButton;
    EXPECT_EQ(paint().at(50, 430), palette::Panel);
}

TEST_F(HomePageTest, HitTestScalesClientPixelsAndLaterZonesWin) {
    paint(144);
    const auto zone = view.hitTest(1350, 60);  // the logical point (900, 40)
    ASSERT_TRUE(zone);
    EXPECT_EQ(zone->action, TabControls);
    EXPECT_FALSE(view.hitTest(5, 5));
    EXPECT_EQ(view.hitTest(60, 700)->action, MainButton);  // (40, 466)

    view.painted.clear();
    view.painted.add({.right = 100, .bottom = 100, .click = {OpenSettings, 0, 0}});
    view.painted.add({.left = 50, .top = 50, .right = 100, .bottom = 100, .click = {OpenLogs, 0, 0}});
    view.dpi = 96;
    EXPECT_EQ(view.hitTest(60, 60)->action, OpenLogs);
    EXPECT_EQ(view.hitTest(10, 60)->action, OpenSettings);
    EXPECT_FALSE(view.hitTest(100, 60));  // right edge is exclusive
}

TEST_F(HomePageTest, EnterPressesTheMainButtonOnlyWhereItIsEnabled) {
    for (const LauncherState state : {CheckingDisc, Building, DiscProblem, GameRunning}) {
        model.state = state;
        EXPECT_TRUE(handleHomeKey(launcher, VK_RETURN));
        EXPECT_EQ(model.state, state);
    }
    EXPECT_FALSE(handleHomeKey(launcher, 'A'));
}

TEST_F(HomePageTest, TabsAndButtonsSwitchPages) {
    click(OpenSettings);
    EXPECT_EQ(view.page, Page::Settings);
    click(TabControls);
    EXPECT_EQ(view.page, Page::Controls);
    view.keyCapture.captureActive = true;
    click(TabHome);
    EXPECT_EQ(view.page, Page::Home);
    EXPECT_FALSE(view.keyCapture.captureActive);
}

}  // namespace
}  // namespace quellmark::launcher
