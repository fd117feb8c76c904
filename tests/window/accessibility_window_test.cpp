// The window as a screen reader reads it: msaa_reader, a separate process,
// reads the real launcher's client object through Active Accessibility,
// presses its elements through their default actions and records the
// WinEvents the launcher sends while it builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <utility>

#include "launcher/accessible_window.h"
#include "launcher/actions.h"
#include "tests/window/msaa_reading.h"

namespace quellmark::testing {
namespace {

// The home page as a reader speaks it, with the lines that change with the state.
std::vector<std::string> homeReading(const std::vector<std::string>& statusAndButton) {
    std::vector<std::string> lines = {
        "THE PLAYSTATION ORIGINAL. RECOMPILED FOR WINDOWS., static text",
        "HOME, page tab, selected",
        "SETTINGS, page tab",
        "CONTROLS, page tab",
        "QUELLMARK, static text",
        "V A N T O R E L, static text",
        "A familiar world. A sharper view., static text",
        "60 FPS, static text",
        "Original game speed, static text",
        "WIDESCREEN, static text",
        "True 16:9 view, static text",
        "MOUSE + KEYBOARD, static text",
        "Controllers supported, static text",
        "BUILT ON YOUR PC, static text",
        "From your own disc, static text",
    };
    lines.insert(lines.end(), statusAndButton.begin(), statusAndButton.end());
    lines.insert(lines.end(),
                 {"Settings, push button", "Controls, push button", "Saves folder, push button",
                  "Logs folder, push button", "VERSION 1.0.0-rc.2, static text",
                  "Unofficial fan project. No game data is included; it is built from your disc., static text"});
    return lines;
}

// An installation with the builder and the default key layout.
void install(const std::filesystem::path& root, KitOptions options = {}) {
    options.builderExe = QUELLMARK_QUELLMARKBUILDER_EXE;
    writeInstallation(root, options);
    installDefaultBindings(root);
}

KitOptions withControl(const std::string& line) {
    KitOptions options;
    options.control = {line};
    return options;
}

class AccessibilityWindowTest : public ::testing::Test {
protected:
    TestFolder folder;
};

TEST_F(AccessibilityWindowTest, HomePageReadsAsItIsDrawnInEachState) {
    struct Case {
        const char* name;
        KitOptions options;
        bool build;  // press the main button once the disc is checked
        std::vector<std::string> statusAndButton;
    };
    KitOptions truncated;
    truncated.discFault = DiscFault::Truncated;
    KitOptions prebuilt;
    prebuilt.prebuilt = true;
    const Case cases[] = {
        {"disc problem", truncated, false,
         {"Disc image missing or unsupported. Run Setup again and select your Quellmark USA image., static text",
          "DISC NEEDS ATTENTION, push button, unavailable"}},
        {"needs build", {}, false,
         {"Disc verified. The game has to be built on this PC once (about a minute)., static text",
          "BUILD THE GAME, push button"}},
        {"ready", prebuilt, false,
         {"Disc verified  /  Built on this PC  /  Ready to play, static text", "PLAY QUELLMARK, push button"}},
        {"build failed", withControl("gcc.exit_code=1"), true, {"", "TRY THE BUILD AGAIN, push button"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder caseFolder;
        install(caseFolder.path(), c.options);
        LauncherWindow window(caseFolder.path());
        const std::string& button = c.statusAndButton.back();
        if (c.build) {
            readUntil(window.window(), "BUILD THE GAME, push button");
            ASSERT_TRUE(press(window.window(), L"BUILD THE GAME"));
        }
        Reading reading = readUntil(window.window(), button, 120000);
        ASSERT_EQ(reading.exitCode, 0u);
        std::vector<std::string> expected = homeReading(c.statusAndButton);
        if (c.build) {
            // The builder's error follows the fixed start of the status line.
            const std::string& status = reading.lines.at(15);
            EXPECT_EQ(status.rfind("The build did not finish: ", 0), 0u) << status;
            expected[15] = status;
        }
        EXPECT_EQ(reading.lines, expected);
    }
}

TEST_F(AccessibilityWindowTest, ABuildReadsItsProgressAndTellsReadersWhatChanged) {
    install(folder.path(), withControl("gcc.delay_ms=700"));
    LauncherWindow window(folder.path());
    readUntil(window.window(), "BUILD THE GAME, push button");

    // A reader listening to the window from the start of the build to its end.
    // The button's last change is its state: it can be pressed again. (An earlier name change may already read
    // PLAY QUELLMARK when the reader takes it up late.)
    EventListener listener(window.window(), L"state change", L"PLAY QUELLMARK", 120000);
    ASSERT_TRUE(listener.waitUntilListening())
        << listener.events().exitCode << ::testing::PrintToString(listener.events().lines);
    EXPECT_TRUE(press(window.window(), L"BUILD THE GAME"));

    // A reading of the build under way: the status line, the bar and the button's caption show the same
    // percentage. A reading asks the window for one element after another while the build goes on, so one
    // may straddle a step; the elements each paint records are checked together in painted_elements_test.
    bool sawProgress = false;
    std::vector<std::string> lastReading;
    eventually(
        [&] {
            lastReading = readWindow(window.window()).lines;
            for (size_t i = 1; i + 1 < lastReading.size(); ++i) {
                const std::string& bar = lastReading[i];
                if (bar.rfind("progress bar, ", 0) != 0 || bar == "progress bar, 0%") continue;
                const std::string percent = bar.substr(14);
                const std::string button = "BUILDING...  " + percent + ", push button, unavailable";
                const std::string statusEnd = "...  " + percent + ", static text";
                sawProgress = lastReading[i + 1] == button && lastReading[i - 1].ends_with(statusEnd);
            }
            return sawProgress;
        },
        60000);
    EXPECT_TRUE(sawProgress) << ::testing::PrintToString(lastReading);

    const Reading& events = listener.events();
    EXPECT_EQ(events.exitCode, 0u);
    const auto count = [&](const std::string& start) {
        return std::count_if(events.lines.begin(), events.lines.end(),
                             [&](const std::string& line) { return line.rfind(start, 0) == 0; });
    };
    EXPECT_GE(count("reorder"), 2);  // the bar comes and goes
    EXPECT_GE(count("value change: progress bar, "), 3);
    EXPECT_GE(count("name change: BUILDING...  "), 3);  // the main button's caption
    EXPECT_GE(std::count_if(events.lines.begin(), events.lines.end(),
                            [](const std::string& line) {
                                return line.rfind("name change: ", 0) == 0 && line.ends_with("%, static text");
                            }),
              3);
    // It ends when the main button can be pressed and says the game can be played.
    EXPECT_EQ(events.lines.back(), "state change: PLAY QUELLMARK, push button");
    // An event read late reads the element it was sent for, as it is by then, or finds it gone (the bar may
    // go while it is read, its value then unread): never the element that took its place in the list when
    // the bar went.
    const auto mainButton = [](const std::string& element) {
        return element.rfind("BUILDING...  ", 0) == 0 || element == "PLAY QUELLMARK, push button";
    };
    for (const std::string& line : events.lines) {
        const size_t colon = line.find(": ");
        const std::string kind = line.substr(0, colon);
        const std::string element = colon == std::string::npos ? "" : line.substr(colon + 2);
        const bool told =
            line == "listening" || line == "reorder" || element == "(gone)" ||
            (kind == "value change" && element.rfind("progress bar", 0) == 0) ||
            (kind == "state change" && mainButton(element)) ||
            (kind == "name change" &&
             (mainButton(element) || element.ends_with("%, static text") ||
              element == "Disc verified  /  Built on this PC  /  Ready to play, static text"));
        EXPECT_TRUE(told) << line;
    }
    for (const std::string& line : events.lines) std::printf("%s\n", line.c_str());
}

TEST_F(AccessibilityWindowTest, ElementsSitOnScreenWhereTheyAreDrawn) {
    install(folder.path());
    for (const DWORD dpi : {144u, 96u}) {
        SCOPED_TRACE(dpi);
        setSystemDpi(dpi);
        LauncherWindow window(folder.path());
        const Reading reading = readWindow(window.window(), true);
        // The HOME tab's zone is (600, 22)-(680, 62) on the canvas.
        POINT topLeft = window.toClient(600, 22);
        POINT bottomRight = window.toClient(680, 62);
        ClientToScreen(window.window(), &topLeft);
        ClientToScreen(window.window(), &bottomRight);
        std::string line = "HOME, page tab, selected  [";
        for (const LONG number : {topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y}) {
            line.append(std::to_string(number)).append(" ");
        }
        line.back() = ']';
        EXPECT_TRUE(hasLine(reading.lines, line)) << line;
    }
}

TEST_F(AccessibilityWindowTest, SettingsPageReadsTheSelectedRowAndItsValue) {
    install(folder.path());
    LauncherWindow window(folder.path());
    // A click on the SETTINGS tab through its default action shows the page, its first row focused.
    ASSERT_TRUE(press(window.window(), L"SETTINGS"));
    const Reading page = readUntil(window.window(), "SETTINGS, page tab, selected");
    const std::vector<std::string> start(page.lines.begin(), page.lines.begin() + 11);
    EXPECT_EQ(start, (std::vector<std::string>{
                         "Settings, static text",
                         "Changes are saved as you make them and apply the next time the game starts., static text",
                         "HOME, page tab", "SETTINGS, page tab, selected", "CONTROLS, page tab",
                         "DISPLAY, page tab, selected", "GRAPHICS, page tab", "CONTROLS, page tab", "AUDIO, page tab",
                         "ADVANCED, page tab", "Window mode, list item, Borderless fullscreen, selected, focused"}));
    EXPECT_TRUE(hasLine(page.lines, "Window size, list item, Automatic"));

    // Down moves the focus to the next row, Right changes its value; a
    // reader hears both through events.
    EventListener listener(window.window(), L"focus", L"Window size", 30000);
    ASSERT_TRUE(listener.waitUntilListening());
    window.key(VK_DOWN, 0x50, true);
    const Reading& events = listener.events();
    EXPECT_EQ(events.exitCode, 0u);
    EXPECT_TRUE(hasLine(events.lines, "focus: Window size, list item, Automatic, selected, focused"));
    readUntil(window.window(), "Window size, list item, Automatic, selected, focused");
    window.key(VK_RIGHT, 0x4D, true);
    const Reading changed = readUntil(window.window(), "Window size, list item, 1280 wide, selected, focused");
    EXPECT_TRUE(hasLine(changed.lines, "Window mode, list item, Borderless fullscreen"));
    EXPECT_TRUE(hasLine(changed.lines, "Width of the game window when it is not fullscreen., static text"));
}

TEST_F(AccessibilityWindowTest, ControlsPageReadsAKeyCaptureInProgress) {
    install(folder.path());
    LauncherWindow window(folder.path());
    ASSERT_TRUE(press(window.window(), L"CONTROLS"));
    const Reading page = readUntil(window.window(), "CONTROLS, page tab, selected");
    const auto at = std::find(page.lines.begin(), page.lines.end(), "Move forward, static text");
    ASSERT_NE(at, page.lines.end());
    EXPECT_EQ(std::vector<std::string>(at, at + 4),
              (std::vector<std::string>{"Move forward, static text", "Up, static text",
                                        "Move forward, PRIMARY, list item, W, selected, focused",
                                        "Move forward, ALTERNATE, list item, Up"}));

    // Its default action starts a capture, as a click on the slot does; Escape ends it.
    ASSERT_TRUE(press(window.window(), L"Move back, ALTERNATE"));
    readUntil(window.window(), "Move back, ALTERNATE, list item, Press a key or button..., selected, focused, pressed");
    window.key(VK_ESCAPE, 1);
    const Reading after = readUntil(window.window(), "Move back, ALTERNATE, list item, Down, selected, focused");
    EXPECT_TRUE(hasLine(after.lines, "Move forward, PRIMARY, list item, W"));
}

// Any program can post the message a default action posts: it clicks only
// what an element on screen offers. A row of the settings page, selected
// from the home page, stays unselected.
TEST_F(AccessibilityWindowTest, APostedClickOnNothingShownDoesNothing) {
    install(folder.path());
    LauncherWindow window(folder.path());
    readUntil(window.window(), "BUILD THE GAME, push button");
    PostMessageW(window.window(), launcher::MSG_ACCESSIBLE_CLICK, launcher::SelectRow, MAKELPARAM(3, 0));
    ASSERT_TRUE(press(window.window(), L"SETTINGS"));
    const Reading page = readUntil(window.window(), "SETTINGS, page tab, selected");
    EXPECT_TRUE(hasLine(page.lines, "Window mode, list item, Borderless fullscreen, selected, focused"));
    EXPECT_TRUE(hasLine(page.lines, "Vertical sync, list item, Off (lowest latency)"));
}

// The negative control: a window that leaves WM_GETOBJECT to the system
// shows a reader nothing, so the reader tells it apart from the launcher.
TEST_F(AccessibilityWindowTest, AWindowWithoutTheHandlerShowsNoElements) {
    std::atomic<HWND> plain{nullptr};
    std::atomic<bool> done{false};
    std::thread owner([&] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"QuellmarkPlainWindow";
        RegisterClassW(&windowClass);
        const HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Quellmark Vantorel", WS_OVERLAPPEDWINDOW,
                                            0, 0, 960, 640, nullptr, nullptr, windowClass.hInstance, nullptr);
        ShowWindow(window, SW_SHOW);
        plain = window;
        // Its messages must flow while the reader asks it.
        while (!done) {
            MSG message{};
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        }
        DestroyWindow(window);
    });
    ASSERT_TRUE(eventually([&] { return plain.load() != nullptr; }));
    const Reading reading = readWindow(plain.load());
    done = true;
    owner.join();
    EXPECT_EQ(reading.exitCode, 2u);
    EXPECT_TRUE(hasLine(reading.lines, "the window shows a screen reader no elements"));
}

}  // namespace
}  // namespace quellmark::testing
