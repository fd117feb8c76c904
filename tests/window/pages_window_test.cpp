// The window's pages under real window messages: DPI, tabs, settings,
// key capture and the single-instance hand-over.
#include <gtest/gtest.h>

#include "common/locations.h"
#include "launcher/settings/line_file.h"
#include "tests/support/unreadable_file.h"
#include "tests/window/window_test_support.h"

namespace quellmark::testing {
namespace {

using launcher::getIniValue;
using launcher::readLines;

class PagesWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeInstallation(folder.path());
        installDefaultBindings(folder.path());
    }
    std::optional<std::string> setting(const char* key) { return value(L"launcher.ini", "settings", key); }
    std::optional<std::string> binding(const char* id) { return value(L"keybinds.ini", "player1", id); }
    // A file the launcher is replacing at this moment may be unreadable for an instant; that reads as nothing yet.
    std::optional<std::string> value(const wchar_t* file, const char* section, const char* key) {
        try {
            return getIniValue(readLines(folder / L"game" / file), section, key);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    // Waits until the underline of the tab starting at x shows: that page is current.
    static bool showsPage(const LauncherWindow& window, int tabX) {
        return window.waitFor([&](const WindowPixels& pixels) {
            return canvasPixel(window, pixels, tabX + 30, 59) == seen::Accent;
        });
    }
    TestFolder folder;
};

TEST_F(PagesWindowTest, ClientAreaIsTheCanvasAtTheSystemDpi) {
    for (const DWORD dpi : {144u, 96u}) {
        setSystemDpi(dpi);
        LauncherWindow window(folder.path());
        RECT client{};
        GetClientRect(window.window(), &client);
        EXPECT_EQ(client.right, static_cast<LONG>(960 * dpi / 96)) << dpi;
        EXPECT_EQ(client.bottom, static_cast<LONG>(640 * dpi / 96)) << dpi;
        if (dpi == 144) {
            // Client pixel (1350, 60) is the canvas point (900, 40), on the CONTROLS tab.
            window.move(900, 40);
            PostMessageW(window.window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1350, 60));
            PostMessageW(window.window(), WM_LBUTTONUP, 0, MAKELPARAM(1350, 60));
            EXPECT_TRUE(showsPage(window, 814));
        }
    }
}

TEST_F(PagesWindowTest, HoverPressAndReleaseOnTheSameButton) {
    LauncherWindow window(folder.path());
    // "Settings" lights up under the pointer and gets its accent line.
    window.move(100, 520);
    EXPECT_TRUE(window.waitFor([&](const WindowPixels& p) {
        return canvasPixel(window, p, 45, 512) == seen::PanelHover && canvasPixel(window, p, 45, 553) == seen::Accent;
    }));
    // Pressing on "Settings" and releasing on "Controls" runs nothing.
    window.press(WM_LBUTTONDOWN, 0, MK_LBUTTON, 100, 520);
    window.press(WM_MOUSEMOVE, WM_LBUTTONUP, 0, 300, 520);
    window.move(300, 300);
    EXPECT_TRUE(window.waitFor([&](const WindowPixels& p) { return canvasPixel(window, p, 45, 512) == seen::Panel; }));
    EXPECT_EQ(canvasPixel(window, window.capture(), 630, 59), seen::Accent);  // still HOME
    // A whole click on "Controls" opens the controls page; Escape returns home.
    window.click(300, 520);
    EXPECT_TRUE(showsPage(window, 814));
    window.key(VK_ESCAPE, 1);
    EXPECT_TRUE(showsPage(window, 616));
}

TEST_F(PagesWindowTest, ClicksKeysAndWheelChangeSettingsFiles) {
    LauncherWindow window(folder.path());
    window.click(700, 40);  // SETTINGS tab
    ASSERT_TRUE(showsPage(window, 700));
    window.click(100, 340);  // ADVANCED section (y 324 to 364)
    ASSERT_TRUE(window.waitFor([&](const WindowPixels& p) { return canvasPixel(window, p, 41, 340) == seen::Accent; }));
    window.click(890, 150);  // "›" of Console CPU speed: 300% -> 325%
    ASSERT_TRUE(eventually([&] { return setting("overclock") == "325"; }));
    window.key(VK_DOWN, 0x50, true);
    window.key(VK_DOWN, 0x50, true);
    window.key(VK_DOWN, 0x50, true);  // Show FPS counter
    window.key(VK_RETURN, 0x1C);
    EXPECT_TRUE(eventually([&] { return setting("fps") == "1"; }));
    window.wheel(WHEEL_DELTA);  // up to Fast-forward speed
    window.key(VK_LEFT, 0x4B, true);
    EXPECT_TRUE(eventually([&] { return setting("ff_speed") == "3"; }));
    window.key(VK_TAB, 0x0F);  // ADVANCED wraps to DISPLAY, first row
    window.key(VK_RIGHT, 0x4D, true);
    EXPECT_TRUE(eventually([&] { return setting("window_mode") == "0"; }));
    EXPECT_TRUE(eventually([&] { return value(L"settings.toml", "video", "fullscreen") == "0"; }));
}

TEST_F(PagesWindowTest, FailedSaveWarnsOnEveryStepButNotOnRestore) {
    // launcher.ini cannot be replaced while a folder stands in its place.
    std::filesystem::create_directories(folder / L"game" / L"launcher.ini");
    LauncherWindow window(folder.path());
    window.click(700, 40);
    ASSERT_TRUE(showsPage(window, 700));
    window.key(VK_RIGHT, 0x4D, true);
    EXPECT_TRUE(answerMessageBox(window.processId(), L"Quellmark Vantorel", IDOK));
    window.key(VK_RIGHT, 0x4D, true);
    EXPECT_TRUE(answerMessageBox(window.processId(), L"Quellmark Vantorel", IDOK));
    window.click(800, 598);  // Restore defaults: silent
    EXPECT_FALSE(answerMessageBox(window.processId(), L"Quellmark Vantorel", IDOK, 1500));
    // The window still answers: the next step warns again.
    window.key(VK_LEFT, 0x4B, true);
    EXPECT_TRUE(answerMessageBox(window.processId(), L"Quellmark Vantorel", IDOK));
}

TEST_F(PagesWindowTest, SettingsFileThatCannotBeReadIsKeptAndWarns) {
    const std::filesystem::path toml = folder / L"game" / L"settings.toml";
    std::filesystem::create_directories(toml.parent_path());
    const UnreadableFile unreadable(toml);
    ASSERT_TRUE(unreadable.ok());
    LauncherWindow window(folder.path());
    window.click(700, 40);
    ASSERT_TRUE(showsPage(window, 700));
    window.key(VK_RIGHT, 0x4D, true);
    EXPECT_TRUE(answerMessageBox(window.processId(), L"Quellmark Vantorel", IDOK));
    EXPECT_EQ(setting("window_mode"), "0");  // launcher.ini is saved first
    // Nothing was written in place of the game's file, not even the
    // temporary file a replacement starts with.
    EXPECT_FALSE(std::filesystem::exists(folder / L"game" / L"settings.toml.tmp"));
    EXPECT_ANY_THROW(readFileBytes(toml));
}

TEST_F(PagesWindowTest, KeyCaptureTakesKeysAndMouseButtons) {
    LauncherWindow window(folder.path());
    window.click(850, 40);  // CONTROLS tab
    ASSERT_TRUE(showsPage(window, 814));
    const auto slotCentre = [](int row, int slot) { return POINT{536 + 250 * slot, 164 + 28 * row - 13}; };

    // A clicked slot waits for a key; its own click is not bound.
    POINT at = slotCentre(2, 1);
    window.click(at.x, at.y);
    EXPECT_TRUE(window.waitFor([&](const WindowPixels& p) { return canvasPixel(window, p, at.x + 100, at.y) == seen::Accent; }));
    window.key('K', 37);
    EXPECT_TRUE(eventually([&] { return binding("left") == "A, K"; }));

    // After the click's release the capture is armed: a right click binds "Mouse3" and leaves Psionic power.
    at = slotCentre(0, 1);
    window.click(at.x, at.y);
    window.press(WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, at.x, at.y);
    EXPECT_TRUE(eventually([&] { return binding("up") == "W, Mouse3"; }));
    EXPECT_EQ(binding("square"), "None, F");

    // Enter arms at once: a left click on the HOME tab is captured as "Mouse1" and stays on the page.
    window.key(VK_DOWN, 0x50, true);  // row 1, alternate slot
    window.key(VK_RETURN, 0x1C);
    window.click(640, 40);
    EXPECT_TRUE(eventually([&] { return binding("down") == "S, Mouse1"; }));
    EXPECT_EQ(binding("cross"), "None, Return");
    window.move(10, 630);
    EXPECT_TRUE(showsPage(window, 814));

    // Delete clears the selected slot without a capture; a wheel turn is captured once armed.
    window.key(VK_DELETE, 0x53, true);
    EXPECT_TRUE(eventually([&] { return binding("down") == "S"; }));
    window.key(VK_SPACE, 0x39);
    window.wheel(-WHEEL_DELTA);
    EXPECT_TRUE(eventually([&] { return binding("down") == "S, MouseWheelDown"; }));
}

TEST_F(PagesWindowTest, ACapturedPressReleasedOutsideDoesNotSwallowTheNextClick) {
    LauncherWindow window(folder.path());
    window.click(850, 40);  // CONTROLS tab
    ASSERT_TRUE(showsPage(window, 814));
    window.key(VK_RETURN, 0x1C);  // row 0, primary slot: the capture is armed at once
    // The press becomes "Mouse1"; its release happens outside the window and never arrives.
    window.press(WM_LBUTTONDOWN, 0, MK_LBUTTON, 640, 40);
    ASSERT_TRUE(eventually([&] { return binding("up").value_or("").rfind("Mouse1, ", 0) == 0; }));
    // The next whole click is a click.
    window.click(700, 40);  // SETTINGS tab
    EXPECT_TRUE(showsPage(window, 700));
}

TEST_F(PagesWindowTest, RealPointerAndKeyboardThroughTheXServer) {
    LauncherWindow window(folder.path());
    const auto clickAt = [&](int x, int y) {
        POINT at = window.toClient(x, y);
        ClientToScreen(window.window(), &at);
        xdotool(L"mousemove " + std::to_wstring(at.x) + L" " + std::to_wstring(at.y) + L" click 1");
    };
    clickAt(850, 40);  // CONTROLS tab
    ASSERT_TRUE(showsPage(window, 814));
    clickAt(536, 164 + 28 * 9 - 13);  // Triangle, primary slot
    EXPECT_TRUE(window.waitFor([&](const WindowPixels& p) { return canvasPixel(window, p, 640, 164 + 28 * 9 - 13) == seen::Accent; }));
    xdotool(L"key j");
    EXPECT_TRUE(eventually([&] { return binding("triangle") == "J"; }));
}

TEST_F(PagesWindowTest, SavesFolderIsCreatedAndOpenedInTheShell) {
    const std::filesystem::path saves = userDataFolder() / L"saves";
    std::filesystem::remove_all(saves);
    LauncherWindow window(folder.path());
    window.click(590, 530);  // "Saves folder"
    EXPECT_TRUE(eventually([&] { return std::filesystem::is_directory(saves); }));
    HWND shown = nullptr;
    EXPECT_TRUE(eventually([&] { return (shown = FindWindowW(nullptr, L"saves")) != nullptr; }, 20000));
    if (shown != nullptr) PostMessageW(shown, WM_CLOSE, 0, 0);
}

// The title bar and the taskbar take the small icon from the window's class;
// the X server is handed both icons at their own sizes (_NET_WM_ICON), which
// xprop prints as "Icon (W x H):". Read through a file, since Wine cannot
// hand a Linux program's output or exit code back to us.
TEST_F(PagesWindowTest, SmallIconIsTheIconGroupsSmallImage) {
    LauncherWindow window(folder.path());
    const auto xWindow = reinterpret_cast<uintptr_t>(GetPropW(window.window(), L"__wine_x11_whole_window"));
    ASSERT_NE(xWindow, 0u);
    const std::wstring name = L"qv-icon-" + std::to_wstring(GetCurrentProcessId());
    const std::filesystem::path result = L"Z:\\tmp\\" + name + L".txt";
    std::filesystem::remove(result);
    std::wstring commandLine = L"sh -c \"xprop -notype -id " + std::to_wstring(xWindow) + L" _NET_WM_ICON > /tmp/" +
                               name + L".part; mv /tmp/" + name + L".part /tmp/" + name + L".txt\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(CreateProcessW(L"Z:\\bin\\sh", commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &info));
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(result); }));
    const std::string text = readFileBytes(result);
    std::filesystem::remove(result);
    std::vector<std::string> sizes;
    for (size_t at = text.find("Icon ("); at != std::string::npos; at = text.find("Icon (", at + 1)) {
        sizes.push_back(text.substr(at + 6, text.find(')', at) - at - 6));
    }
    EXPECT_EQ(sizes, (std::vector<std::string>{"32 x 32", "16 x 16"})) << text.substr(0, 200);
}

TEST_F(PagesWindowTest, SecondStartBringsTheFirstWindowBack) {
    LauncherWindow first(folder.path());
    ShowWindow(first.window(), SW_MINIMIZE);
    ASSERT_TRUE(eventually([&] { return IsIconic(first.window()) != FALSE; }));
    LauncherWindow second(folder.path(), L"", false);
    EXPECT_EQ(second.waitForExit(20000), 0u);
    EXPECT_TRUE(eventually([&] { return !IsIconic(first.window()) && IsWindowVisible(first.window()); }));
    EXPECT_EQ(first.waitForExit(0), static_cast<DWORD>(STILL_ACTIVE));
}

}  // namespace
}  // namespace quellmark::testing
