// A game controller drives the real launcher: our stand-in for the system's
// controller DLL (tests/standins/xinput.cpp) goes over xinput1_4.dll in the
// prefix's system folder, this test runs with WINEDLLOVERRIDES=xinput1_4=n,
// and controller 0 has whatever state the test writes. The launcher loads
// the DLL from the system folder exactly as it loads the real one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/files.h"
#include "launcher/controller_mapping.h"
#include "launcher/settings/line_file.h"
#include "tests/window/msaa_reading.h"

namespace quellmark::testing {
namespace {

namespace fs = std::filesystem;
namespace pad = launcher::gamepad;

fs::path systemFolder() {
    wchar_t folder[MAX_PATH] = {};
    GetSystemDirectoryW(folder, MAX_PATH);
    return folder;
}

// The stand-in in place of the system's DLL while it lives (or the system's
// own, which this prefix's override cannot load: no DLL at all), and the
// state file it reads controller 0 from.
class ControllerStandIn {
public:
    explicit ControllerStandIn(const fs::path& keep, bool installed = true)
        : dll_(systemFolder() / L"xinput1_4.dll"), kept_(keep / L"xinput1_4.dll") {
        fs::remove(stateFile());
        // A stand-in left in place would be kept as the system's and answer
        // where this test means no controller at all.
        EXPECT_FALSE(readFileBytes(dll_) == readFileBytes(QUELLMARK_XINPUT_STANDIN_EXE))
            << "the stand-in is already in place of the system's DLL";
        CopyFileW(dll_.c_str(), kept_.c_str(), FALSE);
        if (installed) {
            EXPECT_TRUE(CopyFileW(QUELLMARK_XINPUT_STANDIN_EXE, dll_.c_str(), FALSE));
        }
    }
    ControllerStandIn(const ControllerStandIn&) = delete;
    ControllerStandIn& operator=(const ControllerStandIn&) = delete;
    ~ControllerStandIn() {
        std::error_code ignored;
        fs::remove(stateFile(), ignored);
        // The launcher just closed may map the stand-in a moment longer.
        EXPECT_TRUE(eventually([&] { return CopyFileW(kept_.c_str(), dll_.c_str(), FALSE) != 0; }));
    }

    // Connects the controller (when it is not yet) with these buttons held and the left stick here.
    void hold(uint16_t buttons, int16_t stickX = 0, int16_t stickY = 0) const {
        writeFileAtomic(stateFile(), "slot=" + std::to_string(slot_) + "\nbuttons=" + std::to_string(buttons) +
                                         "\nlx=" + std::to_string(stickX) + "\nly=" + std::to_string(stickY) + "\n");
    }
    // The controller leaves slot 0 for another one (0 to 3), as when another controller is plugged in first.
    void moveToSlot(int slot) {
        slot_ = slot;
        release();
    }
    void release() const { hold(0); }
    // Held long enough for the launcher to read it a few times, never for 400 ms (a direction would repeat).
    void tap(uint16_t buttons) const {
        hold(buttons);
        Sleep(250);
        release();
    }
    // Held until the check holds (a button whose effect shows), then released.
    template <typename Check>
    bool pressUntil(uint16_t buttons, Check check) const {
        hold(buttons);
        const bool seen = check();
        release();
        return seen;
    }

private:
    static fs::path stateFile() { return systemFolder() / L"xinput-standin.txt"; }

    fs::path dll_;
    fs::path kept_;
    int slot_ = 0;
};

// Where two captures differ: empty when they are the same, else the count
// of differing pixels and the client rectangle around them.
std::string difference(const WindowPixels& a, const WindowPixels& b) {
    if (a.width != b.width || a.height != b.height)
        return "sizes " + std::to_string(a.width) + "x" + std::to_string(a.height) + " and " +
               std::to_string(b.width) + "x" + std::to_string(b.height);
    int count = 0, left = a.width, top = a.height, right = -1, bottom = -1;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (a.at(x, y) == b.at(x, y)) continue;
            ++count;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (count == 0) return {};
    return std::to_string(count) + " pixels differ in x " + std::to_string(left) + ".." + std::to_string(right) +
           ", y " + std::to_string(top) + ".." + std::to_string(bottom);
}

// Whether the tab starting at x is underlined: its page shows.
bool showsPage(const LauncherWindow& window, const WindowPixels& pixels, int tabX) {
    return canvasPixel(window, pixels, tabX + 30, 59) == seen::Accent;
}
constexpr int homeTab = 600;
constexpr int settingsTab = 684;
constexpr int controlsTab = 798;

// The selected row of the settings page (its fill), or -1.
int selectedSettingRow(const LauncherWindow& window, const WindowPixels& pixels) {
    for (int k = 0; k < 11; ++k) {
        if (canvasPixel(window, pixels, 258, 145 + 36 * k) == seen::PanelHover) return k;
    }
    return -1;
}

// Canvas points on the focus ring, left of each element.
constexpr POINT ringOfMainButton{38, 456};
POINT ringOfHomeButton(int i) { return {38 + 225 * i, 530}; }
POINT ringOfSettingRow(int k) { return {248, 157 + 36 * k}; }
POINT ringOfBindingSlot(int row) { return {414, 151 + 28 * row}; }

bool ringAt(const LauncherWindow& window, const WindowPixels& pixels, POINT at) {
    return canvasPixel(window, pixels, at.x, at.y) == seen::Accent;
}

// Every page as the mouse shows it, the pointer then resting where nothing is.
std::vector<WindowPixels> pagesByMouse(const LauncherWindow& window) {
    std::vector<WindowPixels> pages;
    for (const int tab : {settingsTab, controlsTab, homeTab}) {
        window.click(tab + 40, 40);
        window.move(20, 620);
        EXPECT_TRUE(window.waitFor([&](const WindowPixels& p) {
            return showsPage(window, p, tab) && canvasPixel(window, p, tab + 40, 40) != seen::Accent;
        }));
        Sleep(300);
        pages.push_back(window.capture());
    }
    return pages;
}

void bringToFront(HWND window) {
    ASSERT_TRUE(eventually([&] {
        SetForegroundWindow(window);
        return GetForegroundWindow() == window;
    }));
}

class ControllerWindowTest : public ::testing::Test {
protected:
    std::optional<std::string> setting(const char* key) {
        try {
            return launcher::getIniValue(launcher::readLines(root / L"game" / L"launcher.ini"), "settings", key);
        } catch (const std::exception&) {
            return std::nullopt;  // being replaced at this moment
        }
    }
    TestFolder folder;
    const fs::path root = folder / L"install";
};

TEST_F(ControllerWindowTest, DrivesEveryPage) {
    KitOptions options;
    options.prebuilt = true;
    // The game ends by itself after a while, without a window of its own.
    options.control = {"QuellmarkVantorel.no_window=1", "QuellmarkVantorel.exit_after_ms=6000"};
    writeInstallation(root, options);
    installDefaultBindings(root);
    ControllerStandIn controller(folder.path());
    LauncherWindow window(root);
    const auto enabled = [&](const WindowPixels& p) { return mainButtonEnabled(window, p); };
    ASSERT_TRUE(window.waitFor(enabled, 60000));
    bringToFront(window.window());

    // Pages without a controller, then with one connected that is not used: the same pixels.
    const std::vector<WindowPixels> before = pagesByMouse(window);
    controller.release();
    PostMessageW(window.window(), WM_DEVICECHANGE, 0x0007 /* DBT_DEVNODES_CHANGED */, 0);
    Sleep(2500);
    const std::vector<WindowPixels> connected = pagesByMouse(window);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(difference(connected[i], before[i]), "") << "page " << i;

    // RB: the next page, its selected row focused; the D-pad chooses rows and changes values as the arrows do.
    ASSERT_TRUE(controller.pressUntil(pad::RightShoulder, [&] {
        return window.waitFor([&](const WindowPixels& p) { return showsPage(window, p, settingsTab); });
    }));
    EXPECT_TRUE(window.waitFor([&](const WindowPixels& p) { return ringAt(window, p, ringOfSettingRow(0)); }));
    controller.tap(pad::DpadRight);
    EXPECT_TRUE(eventually([&] { return setting("window_mode") == "0"; }));
    controller.tap(pad::DpadDown);
    EXPECT_TRUE(window.waitFor([&](const WindowPixels& p) {
        return selectedSettingRow(window, p) == 1 && ringAt(window, p, ringOfSettingRow(1)) &&
               !ringAt(window, p, ringOfSettingRow(0));
    }));
    controller.hold(0, 20000, 0);  // the left stick to the right
    Sleep(250);
    controller.release();
    EXPECT_TRUE(eventually([&] { return setting("window_width") == "1280"; }));
    // Held, Down repeats: from the second row to the fifth and last.
    controller.hold(pad::DpadDown);
    Sleep(1200);
    controller.release();
    EXPECT_TRUE(window.waitFor([&](const WindowPixels& p) { return selectedSettingRow(window, p) == 4; }));
    controller.tap(pad::DpadLeft);
    EXPECT_TRUE(eventually([&] { return setting("low_latency") == "0"; }));
    EXPECT_EQ(setting("window_width"), "1280");  // one step only

    // LB goes back to HOME, its main button focused; on HOME the D-pad moves
    // the focus over the five buttons, which a reader hears.
    ASSERT_TRUE(controller.pressUntil(pad::LeftShoulder, [&] {
        return window.waitFor([&](const WindowPixels& p) { return showsPage(window, p, homeTab); });
    }));
    EXPECT_TRUE(window.waitFor([&](const WindowPixels& p) { return ringAt(window, p, ringOfMainButton); }));
    {
        EventListener listener(window.window(), L"focus", L"Controls", 30000);
        ASSERT_TRUE(listener.waitUntilListening());
        controller.tap(pad::DpadDown);
        EXPECT_TRUE(window.waitFor([&](const WindowPixels& p) {
            return ringAt(window, p, ringOfHomeButton(0)) && !ringAt(window, p, ringOfMainButton);
        }));
        controller.tap(pad::DpadRight);
        EXPECT_TRUE(window.waitFor([&](const WindowPixels& p) { return ringAt(window, p, ringOfHomeButton(1)); }));
        const Reading& events = listener.events();
        EXPECT_EQ(events.exitCode, 0u);
        for (const std::string& line : events.lines) std::printf("%s\n", line.c_str());
        // The reader reads an element when it takes up the event: by then the focus may have moved on.
        const auto focusOn = [&](const std::string& name) {
            return std::any_of(events.lines.begin(), events.lines.end(),
                               [&](const std::string& line) { return line.rfind("focus: " + name + ", push button", 0) == 0; });
        };
        EXPECT_TRUE(focusOn("Settings"));
        EXPECT_TRUE(hasLine(events.lines, "focus: Controls, push button, focused"));
    }
    // A on "Controls" opens it as a click does; B comes back to HOME.
    ASSERT_TRUE(controller.pressUntil(pad::A, [&] {
        return window.waitFor([&](const WindowPixels& p) { return showsPage(window, p, controlsTab); });
    }));
    ASSERT_TRUE(controller.pressUntil(pad::B, [&] {
        return window.waitFor([&](const WindowPixels& p) {
            return showsPage(window, p, homeTab) && ringAt(window, p, ringOfMainButton);
        });
    }));

    // LB wraps from HOME to CONTROLS, its selected slot focused. A starts a
    // capture on the slot, B cancels it and keybinds.ini stays as it was.
    ASSERT_TRUE(controller.pressUntil(pad::LeftShoulder, [&] {
        return window.waitFor([&](const WindowPixels& p) { return showsPage(window, p, controlsTab); });
    }));
    EXPECT_TRUE(window.waitFor([&](const WindowPixels& p) { return ringAt(window, p, ringOfBindingSlot(0)); }));
    controller.tap(pad::DpadDown);
    EXPECT_TRUE(window.waitFor([&](const WindowPixels& p) { return ringAt(window, p, ringOfBindingSlot(1)); }));
    const std::string bindings = readFileBytes(root / L"game" / L"keybinds.ini");
    const auto slotFill = [&](const WindowPixels& p) { return canvasPixel(window, p, 650, 179); };
    ASSERT_TRUE(controller.pressUntil(pad::A, [&] {
        return window.waitFor([&](const WindowPixels& p) { return slotFill(p) == seen::Accent; });
    }));
    // Only B acts while the capture waits: the page stays.
    controller.tap(pad::RightShoulder);
    controller.tap(pad::DpadUp);
    ASSERT_TRUE(controller.pressUntil(pad::B, [&] {
        return window.waitFor([&](const WindowPixels& p) { return slotFill(p) == seen::PanelHover; });
    }));
    EXPECT_TRUE(showsPage(window, window.capture(), controlsTab));
    EXPECT_TRUE(ringAt(window, window.capture(), ringOfBindingSlot(1)));
    EXPECT_EQ(readFileBytes(root / L"game" / L"keybinds.ini"), bindings);

    // The mouse moves: the ring goes.
    window.move(30, 300);
    EXPECT_TRUE(window.waitFor([&](const WindowPixels& p) { return !ringAt(window, p, ringOfBindingSlot(1)); }));

    // With another window in front, the controller does nothing.
    {
        const HWND other = CreateWindowExW(0, L"STATIC", L"another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                           300, 200, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(other, nullptr);
        bringToFront(other);
        controller.tap(pad::B);
        Sleep(300);
        controller.tap(pad::RightShoulder);
        Sleep(1000);
        DestroyWindow(other);
    }
    EXPECT_TRUE(showsPage(window, window.capture(), controlsTab));
    bringToFront(window.window());

    // B: HOME. A on the main button starts the game; while it runs the
    // controller is the game's, even with the launcher in front.
    ASSERT_TRUE(controller.pressUntil(pad::B, [&] {
        return window.waitFor([&](const WindowPixels& p) { return showsPage(window, p, homeTab); });
    }));
    // Without a window manager, X may still be settling the focus the other
    // window left: a moment out of the foreground makes a held button one
    // held before the launcher looked, which it rightly ignores. So A is
    // pressed again, in front, when the first press did not start the game.
    bool started = false;
    for (int press = 0; press < 3 && !started; ++press) {
        bringToFront(window.window());
        started = controller.pressUntil(
            pad::A, [&] { return window.waitFor([&](const WindowPixels& p) { return !enabled(p); }, 5000); });
    }
    ASSERT_TRUE(started);
    EXPECT_FALSE(runningProcesses({L"QuellmarkVantorel.exe"}).empty());
    bringToFront(window.window());
    controller.tap(pad::RightShoulder);
    Sleep(500);
    EXPECT_TRUE(showsPage(window, window.capture(), homeTab));
    // A held while the game ends is no press: the game does not start again.
    controller.hold(pad::A);
    ASSERT_TRUE(window.waitFor(enabled, 30000));
    Sleep(2500);  // longer than the look for a controller while the game ran
    controller.release();
    EXPECT_TRUE(enabled(window.capture()));
    EXPECT_TRUE(runningProcesses({L"QuellmarkVantorel.exe"}).empty());
    // And it acts again, from any of the four slots.
    EXPECT_TRUE(controller.pressUntil(pad::RightShoulder, [&] {
        return window.waitFor([&](const WindowPixels& p) { return showsPage(window, p, settingsTab); });
    }));
    controller.moveToSlot(3);
    Sleep(3500);  // past the next look for a controller
    EXPECT_TRUE(controller.pressUntil(pad::B, [&] {
        return window.waitFor([&](const WindowPixels& p) { return showsPage(window, p, homeTab); });
    }));
}

TEST_F(ControllerWindowTest, WithoutTheControllerDllNothingChanges) {
    writeInstallation(root);
    installDefaultBindings(root);
    // The system's own DLL stays, which this test's override keeps from loading.
    const ControllerStandIn controller(folder.path(), false);
    LauncherWindow window(root);
    ASSERT_TRUE(window.waitFor([&](const WindowPixels& p) { return mainButtonEnabled(window, p); }, 60000));
    bringToFront(window.window());
    const std::vector<WindowPixels> before = pagesByMouse(window);
    controller.release();
    Sleep(2500);
    for (const uint16_t button : {pad::RightShoulder, pad::DpadDown, pad::A}) {
        controller.hold(button);
        Sleep(300);
        controller.release();
        Sleep(300);
    }
    EXPECT_EQ(difference(window.capture(), before.back()), "");
    const std::vector<WindowPixels> after = pagesByMouse(window);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(difference(after[i], before[i]), "") << "page " << i;
}

}  // namespace
}  // namespace quellmark::testing
