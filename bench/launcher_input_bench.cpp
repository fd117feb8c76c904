// The launcher window's real input path at 144 DPI, on the real
// QuellmarkLauncher.exe: pointer input through SendInput (the system's input
// queue, as a mouse delivers it), and the window read back from the screen
// until the effect shows. Each latency is compared with a paint of the same
// page in the same run (a forced repaint, timed until the launcher has
// painted), so the figure says what the input path adds to a paint, not how
// fast this machine is (goal: at most 1.2 x the paint).
//   hover        the pointer moves from an empty spot onto the "Settings"
//                button until the button's hover colour is on screen;
//   page switch  the release of a click on a page tab until that tab's
//                underline is on screen (the launcher paints a page off
//                screen and shows it whole; a click acts on its release).
//
//   launcher_input_bench.exe <installation with QuellmarkLauncher.exe> [repetitions]
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_result.h"
#include "tests/window/launcher_window.h"

namespace {

using namespace quellmark;
using namespace quellmark::bench;
using Clock = std::chrono::steady_clock;

// The launcher's colours where the figures look (canvas points at 96 DPI).
constexpr COLORREF panel = RGB(22, 31, 42);
constexpr COLORREF panelHover = RGB(31, 45, 60);
constexpr COLORREF accent = RGB(91, 232, 218);
constexpr POINT emptySpot{300, 300};
constexpr POINT settingsButton{100, 520};
constexpr POINT settingsButtonEdge{45, 512};  // the button's face, away from its text

struct Tab {
    const char* page;
    POINT click;
    POINT underline;
};
constexpr Tab tabs[] = {{"settings", {700, 40}, {730, 59}}, {"controls", {850, 40}, {844, 59}}, {"home", {640, 40}, {646, 59}}};

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The launcher window's device context: reads what the screen shows of it.
class ScreenPixels {
public:
    explicit ScreenPixels(const testing::LauncherWindow& window) : window_(window), dc_(GetDC(window.window())) {}
    ScreenPixels(const ScreenPixels&) = delete;
    ScreenPixels& operator=(const ScreenPixels&) = delete;
    ~ScreenPixels() { ReleaseDC(window_.window(), dc_); }

    COLORREF at(POINT canvas) const {
        const POINT client = window_.toClient(canvas.x, canvas.y);
        return GetPixel(dc_, client.x, client.y);
    }
    // Polls every millisecond until the canvas point shows the colour.
    void waitFor(POINT canvas, COLORREF colour, const char* what) const {
        const auto start = Clock::now();
        while (at(canvas) != colour) {
            if (millisecondsSince(start) > 10000) throw std::runtime_error(std::string("never shown: ") + what);
            Sleep(1);
        }
    }

private:
    const testing::LauncherWindow& window_;
    HDC dc_;
};

// One pointer event at a canvas point, through the system's input queue:
// a move, a left press or a left release.
void sendPointer(const testing::LauncherWindow& window, POINT canvas, DWORD event) {
    POINT screen = window.toClient(canvas.x, canvas.y);
    ClientToScreen(window.window(), &screen);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = MulDiv(screen.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = MulDiv(screen.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | event;
    if (SendInput(1, &input, sizeof input) != 1) throw std::runtime_error("SendInput failed");
}

// Milliseconds for the launcher to paint its current page once. The window
// may take the invalidation and paint by itself before RDW_UPDATENOW would
// send it the paint, so RedrawWindow can return early; a message sent after
// it is answered only once that paint is done.
double paintTime(const testing::LauncherWindow& window) {
    Sleep(30);  // whatever the last input started has settled
    const auto start = Clock::now();
    RedrawWindow(window.window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    SendMessageW(window.window(), WM_NULL, 0, 0);
    return millisecondsSince(start);
}

// Waits until the window shows the same pixels twice, half a second apart
// (the disc check at start has finished and its last state is painted).
void waitUntilSteady(const testing::LauncherWindow& window) {
    testing::WindowPixels last = window.capture();
    for (int tries = 0; tries < 60; ++tries) {
        Sleep(500);
        testing::WindowPixels now = window.capture();
        if (now.bytes == last.bytes) return;
        last = std::move(now);
    }
    throw std::runtime_error("the window never stopped changing");
}

struct Figure {
    std::string name;
    std::vector<double> latency;
    std::vector<double> paint;
};

void report(const Figure& figure) {
    const double latency = median(figure.latency);
    const double paint = median(figure.paint);
    std::printf("  %-22s %7.1f / %7.1f ms   paint %7.1f / %7.1f ms   ratio %.2f\n", figure.name.c_str(),
                minimum(figure.latency), latency, minimum(figure.paint), paint, latency / paint);
    printResult("window at 144 DPI: " + figure.name + " / paint of that page", "<= 1.20", formatted("%.2f", latency / paint),
                latency / paint <= 1.2);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: launcher_input_bench <installation> [repetitions]\n");
        return 2;
    }
    const int repetitions = argc > 2 ? std::stoi(argv[2]) : 30;
    try {
        testing::LauncherWindow window(argv[1]);
        if (window.dpi() != 144) std::printf("note: the window runs at %d DPI, not 144\n", window.dpi());
        waitUntilSteady(window);
        const ScreenPixels screen(window);

        Figure hover{"hover on a button", {}, {}};
        for (int i = 0; i < repetitions; ++i) {
            sendPointer(window, emptySpot, 0);
            screen.waitFor(settingsButtonEdge, panel, "the button without hover");
            Sleep(30);
            const auto start = Clock::now();
            sendPointer(window, settingsButton, 0);
            screen.waitFor(settingsButtonEdge, panelHover, "the button's hover");
            hover.latency.push_back(millisecondsSince(start));
            hover.paint.push_back(paintTime(window));
        }

        std::vector<Figure> switches;
        for (const Tab& tab : tabs) switches.push_back({std::string("switch to ") + tab.page, {}, {}});
        for (int i = 0; i < repetitions; ++i) {
            for (size_t t = 0; t < std::size(tabs); ++t) {
                sendPointer(window, tabs[t].click, MOUSEEVENTF_LEFTDOWN);
                Sleep(50);  // time to paint the press; the page changes on the release
                const auto start = Clock::now();
                sendPointer(window, tabs[t].click, MOUSEEVENTF_LEFTUP);
                screen.waitFor(tabs[t].underline, accent, tabs[t].page);
                switches[t].latency.push_back(millisecondsSince(start));
                switches[t].paint.push_back(paintTime(window));
            }
        }

        std::printf("launcher window at %d DPI, %d repetitions, minimum / median:\n", window.dpi(), repetitions);
        report(hover);
        for (const Figure& figure : switches) report(figure);
    } catch (const std::exception& error) {
        std::printf("benchmark failed: %s\n", error.what());
        return 1;
    }
    return 0;
}
