#include "launcher/settings/controls_page.h"

#include "launcher/input_routing.h"
#include "launcher/page_test_support.h"
#include "launcher/settings/line_file.h"

namespace quellmark::launcher {
namespace {

// Key data as a key message carries it: the scan code in bits 16-23, the extended flag in bit 24.
LPARAM keyData(uint32_t scanCode, bool extended = false) {
    return static_cast<LPARAM>((scanCode << 16) | (extended ? 1u << 24 : 0u) | 1u);
}

class ControlsPageTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        view.page = Page::Controls;
    }
    std::optional<std::string> stored(const char* id) {
        return getIniValue(readLines(model.folders.game / L"keybinds.ini"), "player1", id);
    }
    const std::string& slot(int row, int s) {
        return model.bindings.slots[static_cast<size_t>(row)][static_cast<size_t>(s)];
    }
};

TEST_F(ControlsPageTest, ClickedSlotCapturesTheNextKey) {
    click(BeginCapture, 6, 1);
    EXPECT_TRUE(view.keyCapture.captureActive);
    EXPECT_FALSE(view.keyCapture.captureArmed);
    // Not armed yet: a mouse press is an ordinary click, not a binding.
    EXPECT_FALSE(routeCapturedButton(launcher, nullptr, WM_RBUTTONDOWN, 0));
    EXPECT_EQ(routeKeyDown(launcher, 'W', keyData(17)), 0);
    EXPECT_FALSE(view.keyCapture.captureActive);
    EXPECT_EQ(slot(6, 1), "W");
    EXPECT_EQ(stored("cross"), "None, W");
}

TEST_F(ControlsPageTest, ArmedCaptureTakesMouseButtonsAndTheWheel) {
    struct Case {
        UINT message;
        WPARAM wParam;
        const char* name;
        LRESULT result;
    };
    const Case cases[] = {
        {WM_LBUTTONDOWN, MK_LBUTTON, "Mouse1", 0},
        {WM_MBUTTONDOWN, MK_MBUTTON, "Mouse2", 0},
        {WM_RBUTTONDOWN, MK_RBUTTON, "Mouse3", 0},
        {WM_XBUTTONDOWN, MAKEWPARAM(0, XBUTTON1), "Mouse4", TRUE},
        {WM_XBUTTONDOWN, MAKEWPARAM(0, XBUTTON2), "Mouse5", TRUE},
    };
    for (const Case& c : cases) {
        view.keyCapture.selectedBindingRow = 2;
        EXPECT_EQ(handleKeyDown(launcher, VK_RETURN, 0), true);  // Enter arms at once
        EXPECT_EQ(routeCapturedButton(launcher, nullptr, c.message, c.wParam), c.result) << c.name;
        EXPECT_EQ(slot(2, 0), c.name);
        EXPECT_EQ(view.keyCapture.ignoreNextLeftUp, c.message == WM_LBUTTONDOWN) << c.name;
    }
    handleKeyDown(launcher, VK_SPACE, 0);
    EXPECT_EQ(routeMouseWheel(launcher, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA))), 0);
    EXPECT_EQ(slot(2, 0), "MouseWheelDown");
    handleKeyDown(launcher, VK_SPACE, 0);
    routeMouseWheel(launcher, MAKEWPARAM(0, WHEEL_DELTA));
    EXPECT_EQ(slot(2, 0), "MouseWheelUp");
    EXPECT_EQ(stored("left"), "MouseWheelUp");
}

TEST_F(ControlsPageTest, EscapeCancelsDeleteUnbindsNamelessKeysWait) {
    model.bindings.slots[0] = {"W", "Up"};
    click(BeginCapture, 0, 0);
    EXPECT_TRUE(handleKeyDown(launcher, VK_PAUSE, keyData(69)));  // no name: still waiting
    EXPECT_TRUE(view.keyCapture.captureActive);
    EXPECT_TRUE(handleKeyDown(launcher, VK_ESCAPE, keyData(1)));
    EXPECT_FALSE(view.keyCapture.captureActive);
    EXPECT_EQ(slot(0, 0), "W");
    EXPECT_EQ(view.page, Page::Controls);

    click(BeginCapture, 0, 0);
    handleKeyDown(launcher, VK_DELETE, keyData(83));  // keypad period with NumLock off
    EXPECT_EQ(slot(0, 0), "None");
    EXPECT_EQ(stored("up"), "None, Up");
}

TEST_F(ControlsPageTest, CapturedKeyLeavesEveryOtherSlot) {
    model.bindings.slots[0] = {"W", "Up"};
    model.bindings.slots[12] = {"Return", "Space"};
    click(BeginCapture, 6, 0);
    routeKeyDown(launcher, VK_SPACE, keyData(57));
    EXPECT_EQ(slot(6, 0), "Space");
    EXPECT_EQ(slot(12, 1), "None");
    // Alt and the system keys are captured like any other key.
    click(BeginCapture, 1, 1);
    EXPECT_EQ(routeKeyDown(launcher, VK_MENU, keyData(56)), 0);
    EXPECT_EQ(slot(1, 1), "Left Alt");
    EXPECT_FALSE(routeSysChar(launcher));
}

TEST_F(ControlsPageTest, PageKeysMoveTheSelectionWithinTheTable) {
    struct Case {
        int32_t row, slot;
        WPARAM key;
        int32_t expectedRow, expectedSlot;
    };
    const Case cases[] = {
        {13, 0, VK_DOWN, 13, 0}, {0, 0, VK_UP, 0, 0}, {5, 0, VK_DOWN, 6, 0},
        {5, 1, VK_RIGHT, 5, 1},  {5, 1, VK_LEFT, 5, 0},
    };
    for (const Case& c : cases) {
        view.keyCapture.selectedBindingRow = c.row;
        view.keyCapture.selectedBindingSlot = c.slot;
        EXPECT_TRUE(handleKeyDown(launcher, c.key, 0));
        EXPECT_EQ(view.keyCapture.selectedBindingRow, c.expectedRow) << c.key;
        EXPECT_EQ(view.keyCapture.selectedBindingSlot, c.expectedSlot) << c.key;
    }
    model.bindings.slots[5] = {"E", "Q"};
    view.keyCapture.selectedBindingRow = 5;
    view.keyCapture.selectedBindingSlot = 1;
    handleKeyDown(launcher, VK_BACK, 0);
    EXPECT_EQ(stored("r2"), "E");
    EXPECT_FALSE(handleKeyDown(launcher, 'K', keyData(37)));
    EXPECT_TRUE(handleKeyDown(launcher, VK_ESCAPE, 0));
    EXPECT_EQ(view.page, Page::Home);
}

TEST_F(ControlsPageTest, SelectedAndCapturingSlotsAreDrawn) {
    view.keyCapture.selectedBindingRow = 6;
    CanvasPixels canvas = paint();
    const int m = 164 + 28 * 6;
    EXPECT_EQ(canvas.at(417, m - 20), palette::Accent);      // the selection's edge
    EXPECT_EQ(canvas.at(640, m - 20), palette::PanelHover);  // and its box
    EXPECT_EQ(canvas.at(890, m - 20), palette::RowStripe);   // the alternate slot, not selected, row 6 striped
    view.hoverZone = ZoneKey{BeginCapture, 6, 1};
    EXPECT_EQ(paint().at(890, m - 20), palette::PanelHover);
    view.keyCapture.captureActive = true;
    EXPECT_EQ(paint().at(640, m - 20), palette::Accent);
    EXPECT_EQ(paint().at(640, m - 20 + 28), palette::Background);  // row 7 is not striped
}

}  // namespace
}  // namespace quellmark::launcher
