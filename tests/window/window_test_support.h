// Installations for the window tests and the canvas geometry they look at.
#pragma once

#include <filesystem>
#include <string>

#include "common/files.h"
#include "tests/support/kit.h"
#include "tests/support/test_folder.h"
#include "tests/window/launcher_window.h"

namespace quellmark::testing {

// The launcher's palette, as the tests expect to see it on screen.
namespace seen {
inline constexpr COLORREF Background = RGB(12, 17, 24);
inline constexpr COLORREF Panel = RGB(22, 31, 42);
inline constexpr COLORREF PanelHover = RGB(31, 45, 60);
inline constexpr COLORREF Accent = RGB(91, 232, 218);
inline constexpr COLORREF AccentPressed = RGB(60, 190, 181);
inline constexpr COLORREF Divider = RGB(39, 57, 70);
inline constexpr COLORREF WarningDot = RGB(255, 164, 108);
}  // namespace seen

// A demo installation with the launcher (and, when asked, the builder) in it.
inline KitInfo writeInstallation(const std::filesystem::path& root, KitOptions options = {}) {
    options.launcherExe = QUELLMARK_QUELLMARKLAUNCHER_EXE;
    return writeKit(root, options);
}

// The default layout as the user's own bindings, as setup leaves them.
inline void installDefaultBindings(const std::filesystem::path& root) {
    writeFileAtomic(root / L"game" / L"keybinds.ini", readFileBytes(root / L"kit" / L"defaults" / L"keybinds.ini"));
}

// Polls the check until it holds; false after timeoutMs.
template <typename Check>
bool eventually(Check check, DWORD timeoutMs = 10000) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (!check()) {
        if (GetTickCount64() > deadline) return false;
        Sleep(50);
    }
    return true;
}

// Colour of a canvas point in a capture of the window.
inline COLORREF canvasPixel(const LauncherWindow& window, const WindowPixels& pixels, int x, int y) {
    const POINT at = window.toClient(x, y);
    return pixels.at(at.x, at.y);
}

// The home page's main button is enabled exactly when it is filled with the accent colour.
inline bool mainButtonEnabled(const LauncherWindow& window, const WindowPixels& pixels) {
    return canvasPixel(window, pixels, 44, 428) == seen::Accent;
}

}  // namespace quellmark::testing
