// The whole road in the window, with the real builder and the stand-in kit:
// disc check, build with live progress, play, and the ways a build ends.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/locations.h"
#include "common/text.h"
#include "launcher/drawing.h"
#include "launcher/paint_window.h"
#include "tests/window/window_test_support.h"

namespace quellmark::testing {
namespace {

const std::vector<std::wstring> buildPrograms = {L"QuellmarkBuilder.exe", L"quorrix-game.exe", L"gcc.exe", L"g++.exe",
                                                 L"python.exe"};

class RoadWindowTest : public ::testing::Test {
protected:
    KitInfo install(std::vector<std::string> control = {}, bool prebuilt = false) {
        KitOptions options;
        options.builderExe = QUELLMARK_QUELLMARKBUILDER_EXE;
        options.control = std::move(control);
        options.prebuilt = prebuilt;
        return writeInstallation(folder.path(), options);
    }
    // The main button is enabled exactly when it is filled with the accent colour.
    static bool mainButtonEnabled(const LauncherWindow& window, const WindowPixels& pixels) {
        return canvasPixel(window, pixels, 44, 428) == seen::Accent;
    }
    // Filled width of the progress bar in client pixels, or -1 when there is no bar.
    static int progressWidth(const LauncherWindow& window, const WindowPixels& pixels) {
        const POINT start = window.toClient(40, 405);
        const int filled = pixels.runOf(seen::Accent, start.x, start.y);
        if (filled > 0) return filled;
        return pixels.at(start.x, start.y) == seen::Divider ? 0 : -1;
    }
    TestFolder folder;
};

TEST_F(RoadWindowTest, CheckBuildPlayAndCloseAfterTheGame) {
    install({"gcc.delay_ms=700"});
    LauncherWindow window(folder.path());

    // The disc check ends in NeedsBuild: "BUILD THE GAME" is enabled.
    ASSERT_TRUE(window.waitFor([&](const WindowPixels& p) { return mainButtonEnabled(window, p); }, 60000));
    EXPECT_EQ(progressWidth(window, window.capture()), -1);

    // The build shows the builder's progress while it runs, then the game is Ready.
    window.click(480, 450);
    ASSERT_TRUE(window.waitFor([&](const WindowPixels& p) { return !mainButtonEnabled(window, p); }));
    std::vector<int> widths;
    const bool ready = window.waitFor(
        [&](const WindowPixels& p) {
            widths.push_back(progressWidth(window, p));
            return widths.back() == -1 && mainButtonEnabled(window, p);
        },
        120000);
    ASSERT_TRUE(ready);
    const int full = window.toClient(920, 0).x - window.toClient(40, 0).x;
    EXPECT_TRUE(std::any_of(widths.begin(), widths.end(), [&](int w) { return w > 0 && w < full; }))
        << "no progress between 0 and 100 percent was shown";
    EXPECT_TRUE(std::filesystem::exists(folder / L"game" / L"build-stamp.json"));
    EXPECT_TRUE(runningProcesses(buildPrograms).empty());

    // The rebuild row asks first; Cancel keeps the build, OK builds again.
    // Each click waits for the paint that registers the next click's zone.
    window.click(700, 40);
    ASSERT_TRUE(window.waitFor([&](const WindowPixels& p) { return canvasPixel(window, p, 730, 59) == seen::Accent; }));
    window.click(100, 340);  // ADVANCED
    ASSERT_TRUE(window.waitFor([&](const WindowPixels& p) { return canvasPixel(window, p, 41, 340) == seen::Accent; }));
    window.click(850, 330);  // "Rebuild ›" on row 5
    ASSERT_TRUE(answerMessageBox(window.processId(), L"Rebuild the game", IDCANCEL));
    window.click(850, 330);
    ASSERT_TRUE(answerMessageBox(window.processId(), L"Rebuild the game", IDOK));
    // The build shows the home page at once and ends Ready again.
    ASSERT_TRUE(window.waitFor([&](const WindowPixels& p) {
        return canvasPixel(window, p, 630, 59) == seen::Accent && canvasPixel(window, p, 44, 428) == seen::Panel;
    }));
    ASSERT_TRUE(window.waitFor([&](const WindowPixels& p) { return mainButtonEnabled(window, p); }, 120000));

    // Play: the game runs (main button disabled) and returns to Ready when it ends.
    addControl(folder.path(), "QuellmarkVantorel.exit_after_ms=1500");
    window.key(VK_RETURN, 0x1C);
    EXPECT_TRUE(window.waitFor([&](const WindowPixels& p) { return canvasPixel(window, p, 44, 428) == seen::Panel; }));
    EXPECT_TRUE(window.waitFor([&](const WindowPixels& p) { return mainButtonEnabled(window, p); }, 20000));
    EXPECT_TRUE(std::filesystem::exists(userDataFolder() / L"logs" / L"game-last.log"));

    // Closing while the game runs only hides the window; the launcher ends with the game.
    window.click(480, 450);
    ASSERT_TRUE(window.waitFor([&](const WindowPixels& p) { return canvasPixel(window, p, 44, 428) == seen::Panel; }));
    window.close();
    Sleep(300);
    EXPECT_FALSE(IsWindowVisible(window.window()));
    EXPECT_EQ(window.waitForExit(20000), 0u);
}

TEST_F(RoadWindowTest, FailedBuildShowsTheBuildersError) {
    install({"gcc.exit_code=1"});
    LauncherWindow window(folder.path());
    ASSERT_TRUE(window.waitFor([&](const WindowPixels& p) { return mainButtonEnabled(window, p); }, 60000));
    window.click(480, 450);
    // "TRY THE BUILD AGAIN" with the warning dot.
    ASSERT_TRUE(window.waitFor(
        [&](const WindowPixels& p) {
            return mainButtonEnabled(window, p) && canvasPixel(window, p, 42, 383) == seen::WarningDot;
        },
        120000));

    // The status line reads "The build did not finish: " and the text of the builder's ERROR line,
    // which the build log records too.
    const std::string log = readFileBytes(userDataFolder() / L"logs" / L"build-last.log");
    const size_t error = log.rfind("ERROR ");
    ASSERT_NE(error, std::string::npos);
    std::string message = log.substr(error + 6);
    message = message.substr(0, message.find_first_of("\r\n"));
    ASSERT_FALSE(message.empty());

    const WindowPixels shown = window.capture();
    const int dpi = window.dpi();
    ASSERT_TRUE(launcher::createFonts());
    // Render the expected status line the way the page draws it, in a bitmap of the same size.
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, shown.width, shown.height);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    launcher::mapCanvas(memory, dpi);
    launcher::fillRect(memory, 0, 0, 960, 640, seen::Background);
    SetBkMode(memory, TRANSPARENT);
    launcher::drawText(memory, L"The build did not finish: " + utf8ToWide(message), 58, 368, 862, 30,
                       launcher::Font::BodyFont, RGB(255, 184, 137), launcher::TextLeftEllipsis);
    SetMapMode(memory, MM_TEXT);
    const POINT topLeft = window.toClient(58, 368);
    const POINT bottomRight = window.toClient(920, 398);
    int differing = 0;
    int textPixels = 0;
    for (int y = topLeft.y; y < bottomRight.y; ++y) {
        for (int x = topLeft.x; x < bottomRight.x; ++x) {
            const COLORREF want = GetPixel(memory, x, y);
            if (want != seen::Background) ++textPixels;
            if (want != shown.at(x, y)) ++differing;
        }
    }
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    EXPECT_GT(textPixels, 100);
    EXPECT_EQ(differing, 0) << "status line differs from \"The build did not finish: " << message << "\"";
}

TEST_F(RoadWindowTest, ClosingDuringABuildAsksThenEndsTheBuilderAndItsTools) {
    install({"gcc.delay_ms=60000"});
    LauncherWindow window(folder.path());
    ASSERT_TRUE(window.waitFor([&](const WindowPixels& p) { return mainButtonEnabled(window, p); }, 60000));
    window.click(480, 450);
    const ULONGLONG deadline = GetTickCount64() + 60000;
    while (runningProcesses({L"gcc.exe"}).empty() && GetTickCount64() < deadline) Sleep(100);
    ASSERT_FALSE(runningProcesses({L"gcc.exe"}).empty()) << "the build never reached the compilers";

    // Cancel keeps the window and the build.
    window.close();
    ASSERT_TRUE(answerMessageBox(window.processId(), L"Quellmark Vantorel", IDCANCEL));
    Sleep(500);
    EXPECT_EQ(window.waitForExit(0), static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_FALSE(runningProcesses({L"QuellmarkBuilder.exe"}).empty());

    // OK ends the launcher, the builder and every tool it started.
    window.close();
    ASSERT_TRUE(answerMessageBox(window.processId(), L"Quellmark Vantorel", IDOK));
    EXPECT_EQ(window.waitForExit(30000), 0u);
    EXPECT_TRUE(runningProcesses(buildPrograms).empty());
}

TEST_F(RoadWindowTest, KilledDuringABuildLeavesNothingOfTheBuildRunning) {
    install({"gcc.delay_ms=60000", "gcc.linger=1"});
    LauncherWindow window(folder.path());
    ASSERT_TRUE(window.waitFor([&](const WindowPixels& p) { return mainButtonEnabled(window, p); }, 60000));
    window.click(480, 450);
    const ULONGLONG started = GetTickCount64();
    while (runningProcesses({L"gcc.exe"}).size() < 2 && GetTickCount64() < started + 60000) Sleep(100);
    ASSERT_GE(runningProcesses({L"gcc.exe"}).size(), 2u) << "the build never reached the compilers";

    // A crash or the task manager: no shutdown code runs, only our handles close.
    TerminateProcess(window.process(), 1);
    const ULONGLONG killed = GetTickCount64();
    while (!runningProcesses(buildPrograms).empty() && GetTickCount64() < killed + 5000) Sleep(100);
    EXPECT_TRUE(runningProcesses(buildPrograms).empty());
}

TEST_F(RoadWindowTest, AltKeysNeverStartTheGame) {
    install({"QuellmarkVantorel.no_window=1"}, true);
    LauncherWindow window(folder.path());
    ASSERT_TRUE(window.waitFor([&](const WindowPixels& p) { return mainButtonEnabled(window, p); }, 60000));
    // Alt+Enter is a system key: the page never sees it, so the game does not start.
    const LPARAM altEnter = 1 | (0x1C << 16) | (1 << 29);
    PostMessageW(window.window(), WM_SYSKEYDOWN, VK_RETURN, altEnter);
    PostMessageW(window.window(), WM_SYSKEYUP, VK_RETURN, altEnter | static_cast<LPARAM>(0xC0000000u));
    Sleep(1500);
    EXPECT_TRUE(mainButtonEnabled(window, window.capture()));
    EXPECT_TRUE(runningProcesses({L"QuellmarkVantorel.exe"}).empty());
    // Enter alone does, so the key did reach the window.
    window.key(VK_RETURN, 0x1C);
    EXPECT_TRUE(window.waitFor([&](const WindowPixels& p) { return canvasPixel(window, p, 44, 428) == seen::Panel; }));
    EXPECT_FALSE(runningProcesses({L"QuellmarkVantorel.exe"}).empty());
    for (const DWORD pid : runningProcesses({L"QuellmarkVantorel.exe"})) {
        UniqueHandle game(OpenProcess(PROCESS_TERMINATE, FALSE, pid));
        if (game) TerminateProcess(game.get(), 0);
    }
}

}  // namespace
}  // namespace quellmark::testing
