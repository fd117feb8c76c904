// How long the launcher takes to paint each page at 144 DPI (the whole
// canvas into a fresh bitmap, as every WM_PAINT does) and how long a start
// takes until the first painted window. Paint times are also given as a
// ratio to a bare canvas fill in the same run, so figures from machines of
// different speed (or Wine against Windows) can be compared.
//
//   launcher_window_bench.exe <installation with QuellmarkLauncher.exe> [paints per page] [starts]
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "launcher/drawing.h"
#include "launcher/gdi_objects.h"
#include "launcher/launcher.h"
#include "launcher/paint_window.h"
#include "launcher/settings/key_bindings.h"
#include "launcher/settings/settings_files.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace quellmark::launcher;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Milliseconds per paint of the view's page into a 1440 x 960 bitmap.
double paintTime(Launcher& launcher, int paints) {
    paintCanvasPixels(launcher, 144);  // first use creates the glyph caches
    const auto start = Clock::now();
    for (int i = 0; i < paints; ++i) paintCanvasPixels(launcher, 144);
    return millisecondsSince(start) / paints;
}

// The same bitmap work with nothing but the background fill: what every page costs at least.
double bareFillTime(int paints) {
    const auto start = Clock::now();
    for (int i = 0; i < paints; ++i) {
        paintCanvasPixels(144, [](HDC dc) { fillRect(dc, 0, 0, CanvasWidth, CanvasHeight, palette::Background); });
    }
    return millisecondsSince(start) / paints;
}

// Milliseconds from CreateProcess until the launcher's window shows its painted background.
double startTime(const std::filesystem::path& installation) {
    const std::filesystem::path program = installation / L"QuellmarkLauncher.exe";
    std::wstring line = L"\"" + program.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    const auto start = Clock::now();
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, installation.c_str(),
                        &startup, &info)) {
        return -1;
    }
    double elapsed = -1;
    while (millisecondsSince(start) < 30000 && elapsed < 0) {
        HWND window = FindWindowW(L"QuellmarkVantorelLauncher", nullptr);
        if (window != nullptr) {
            HDC dc = GetDC(window);
            if (GetPixel(dc, 2, 2) == RGB(12, 17, 24)) elapsed = millisecondsSince(start);
            ReleaseDC(window, dc);
        }
        if (elapsed < 0) Sleep(1);
    }
    PostMessageW(FindWindowW(L"QuellmarkVantorelLauncher", nullptr), WM_CLOSE, 0, 0);
    WaitForSingleObject(info.hProcess, 10000);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return elapsed;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: launcher_window_bench <installation> [paints per page] [starts]\n");
        return 2;
    }
    const std::filesystem::path installation = argv[1];
    const int paints = argc > 2 ? std::stoi(argv[2]) : 50;
    const int starts = argc > 3 ? std::stoi(argv[3]) : 5;

    Launcher launcher;
    LauncherModel& model = launcher.model;
    model.folders = LauncherFolders{installation, installation / L"game", installation / L"user"};
    buildSettingsCatalogue(model.settings);
    loadLauncherSettings(model.settings, model.folders.game);
    loadKeyBindings(model.bindings, model.folders.game);
    if (!createFonts()) return 1;
    model.state = Ready;
    launcher.view.dpi = 144;

    const double bare = bareFillTime(paints);
    std::printf("fresh 1440 x 960 bitmap with only the background: %.2f ms\n", bare);
    const struct {
        const char* name;
        Page page;
    } pages[] = {{"home", Page::Home}, {"settings", Page::Settings}, {"controls", Page::Controls}};
    for (const auto& page : pages) {
        launcher.view.page = page.page;
        launcher.view.currentSection = 1;
        const double ms = paintTime(launcher, paints);
        std::printf("paint %-8s at 144 DPI: %.2f ms per paint (%.2fx the bare bitmap, %zu zones)\n", page.name, ms,
                    ms / bare, launcher.view.painted.zones().size());
    }

    double best = -1;
    double total = 0;
    int counted = 0;
    for (int i = 0; i < starts; ++i) {
        const double ms = startTime(installation);
        if (ms < 0) continue;
        total += ms;
        ++counted;
        if (best < 0 || ms < best) best = ms;
    }
    if (counted == 0) {
        std::printf("start to first painted window: no window appeared\n");
        return 1;
    }
    std::printf("start to first painted window: %.0f ms best, %.0f ms mean of %d starts\n", best, total / counted,
                counted);
    return 0;
}
