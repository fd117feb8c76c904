// Moving the window to a monitor with another DPI: the window takes the
// rectangle the system suggests and paints and hit-tests at the new scale.
// The window is created in this process, because the message carries a
// pointer to that rectangle.
#include <gtest/gtest.h>

#include "launcher/actions.h"
#include "launcher/drawing.h"
#include "launcher/launcher.h"
#include "launcher/window.h"
#include "tests/support/test_folder.h"

namespace quellmark::launcher {
namespace {

TEST(DpiChangeTest, WindowTakesTheSuggestedRectangleAndRescales) {
    testing::TestFolder installation;
    Launcher launcher;
    launcher.model.folders = LauncherFolders{installation.path(), installation / L"game", installation / L"user"};
    buildSettingsCatalogue(launcher.model.settings);
    ASSERT_TRUE(createFonts());
    const HWND window = createMainWindow(launcher);
    ASSERT_NE(window, nullptr);

    const int dpi = launcher.view.dpi == 144 ? 96 : 144;
    RECT suggested{0, 0, 960 * dpi / 96, 640 * dpi / 96};
    AdjustWindowRectExForDpi(&suggested, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, FALSE, 0, static_cast<UINT>(dpi));
    OffsetRect(&suggested, 50 - suggested.left, 60 - suggested.top);
    EXPECT_EQ(SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested)), 0);

    EXPECT_EQ(launcher.view.dpi, dpi);
    RECT placed{};
    GetWindowRect(window, &placed);
    EXPECT_EQ(placed.right - placed.left, suggested.right - suggested.left);
    EXPECT_EQ(placed.bottom - placed.top, suggested.bottom - suggested.top);
    // The client height is left out: Wine keeps the caption at the system DPI's height,
    // so it differs from what the suggested rectangle was computed for.
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 960 * dpi / 96);

    UpdateWindow(window);  // the repaint registers the zones at the new scale
    const auto zone = launcher.view.hitTest(900 * dpi / 96, 40 * dpi / 96);
    ASSERT_TRUE(zone);
    EXPECT_EQ(zone->action, TabControls);
    DestroyWindow(window);
}

}  // namespace
}  // namespace quellmark::launcher
