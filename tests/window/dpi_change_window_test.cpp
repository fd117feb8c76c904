// The window at a DPI other than the system's. Moving it to a monitor with
// another DPI: it takes the rectangle the system suggests and paints and
// hit-tests at the new scale. Opening on a monitor whose DPI is not the
// system's: it is sized for that monitor before it is shown. The window is
// created in this process, because the message carries a pointer to that
// rectangle and because Wine, with one DPI for every monitor, needs the
// monitor's DPI forced.
#include <gtest/gtest.h>

#include "launcher/actions.h"
#include "launcher/drawing.h"
#include "launcher/launcher.h"
#include "launcher/window.h"
#include "tests/support/test_folder.h"

namespace quellmark::launcher {
namespace {

constexpr DWORD windowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// Wine gives every monitor the system DPI; this stands for the other one.
UINT WINAPI otherMonitorDpi(HWND) { return GetDpiForSystem() == 144 ? 96 : 144; }

class DpiChangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        launcher.model.folders = LauncherFolders{installation.path(), installation / L"game", installation / L"user"};
        buildSettingsCatalogue(launcher.model.settings);
        ASSERT_TRUE(createFonts());
    }
    // Each test registers the class again.
    void TearDown() override {
        if (window != nullptr) DestroyWindow(window);
        UnregisterClassW(launcherWindowClass, GetModuleHandleW(nullptr));
    }

    // The window's outer size and client width are those of the canvas at dpi,
    // and the canvas's right edge is on screen and clickable at that scale.
    void expectSizedAndHitTestedFor(int dpi, const RECT& frame) {
        EXPECT_EQ(launcher.view.dpi, dpi);
        RECT placed{};
        GetWindowRect(window, &placed);
        EXPECT_EQ(placed.right - placed.left, frame.right - frame.left);
        EXPECT_EQ(placed.bottom - placed.top, frame.bottom - frame.top);
        // The client height is left out: Wine keeps the caption at the system DPI's height,
        // so it differs from what the frame was computed for.
        RECT client{};
        GetClientRect(window, &client);
        EXPECT_EQ(client.right, 960 * dpi / 96);

        UpdateWindow(window);  // the repaint registers the zones at the new scale
        const auto zone = launcher.view.hitTest(900 * dpi / 96, 40 * dpi / 96);
        ASSERT_TRUE(zone);
        EXPECT_EQ(zone->action, TabControls);
    }

    static RECT frameFor(int dpi) {
        RECT frame{0, 0, 960 * dpi / 96, 640 * dpi / 96};
        AdjustWindowRectExForDpi(&frame, windowStyle, FALSE, 0, static_cast<UINT>(dpi));
        return frame;
    }

    testing::TestFolder installation;
    Launcher launcher;
    HWND window = nullptr;
};

TEST_F(DpiChangeTest, WindowTakesTheSuggestedRectangleAndRescales) {
    window = createMainWindow(launcher);
    ASSERT_NE(window, nullptr);

    const int dpi = launcher.view.dpi == 144 ? 96 : 144;
    RECT suggested = frameFor(dpi);
    OffsetRect(&suggested, 50 - suggested.left, 60 - suggested.top);
    EXPECT_EQ(SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested)), 0);
    expectSizedAndHitTestedFor(dpi, suggested);
}

TEST_F(DpiChangeTest, AWindowOpenedOnAMonitorWithAnotherDpiIsSizedForIt) {
    window = createMainWindow(launcher, otherMonitorDpi);
    ASSERT_NE(window, nullptr);
    const int dpi = static_cast<int>(otherMonitorDpi(window));
    expectSizedAndHitTestedFor(dpi, frameFor(dpi));
}

}  // namespace
}  // namespace quellmark::launcher
