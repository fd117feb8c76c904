#include "launcher/input_routing.h"

#include "launcher/home_page.h"
#include "launcher/launcher_state.h"
#include "launcher/settings/controls_page.h"
#include "launcher/settings/key_names.h"
#include "launcher/settings/settings_page.h"

namespace quellmark::launcher {

bool handleKeyDown(WPARAM virtualKey, LPARAM keyData) {
    if (keyCapture.captureActive) return handleControlsKey(virtualKey, keyData);
    switch (currentPage) {
    case 0: return handleHomeKey(virtualKey);
    case 1: return handleSettingsKey(virtualKey);
    case 2: return handleControlsKey(virtualKey, keyData);
    default: return false;
    }
}

std::optional<LRESULT> routeKeyDown(WPARAM virtualKey, LPARAM keyData) {
    if (keyCapture.captureActive && !keyCapture.captureArmed) keyCapture.captureArmed = true;
    if (handleKeyDown(virtualKey, keyData)) return 0;
    return std::nullopt;
}

std::optional<LRESULT> routeSysKeyDown(WPARAM virtualKey, LPARAM keyData) {
    // Alt combinations are the system's (the window menu, Alt+F4) unless a
    // capture waits for a key; they never reach a page, so Alt+Enter cannot
    // start the game.
    if (keyCapture.captureActive) return routeKeyDown(virtualKey, keyData);
    return std::nullopt;
}

std::optional<LRESULT> routeSysChar() {
    // No menu activation and no beep for the Alt combinations a capture takes.
    if (keyCapture.captureActive) return 0;
    return std::nullopt;
}

std::optional<LRESULT> routeMouseWheel(WPARAM wParam) {
    const auto delta = static_cast<short>(HIWORD(wParam));
    if (keyCapture.captureActive && keyCapture.captureArmed) {
        finishCapture(mouseKeyName(WM_MOUSEWHEEL, wParam));
        return 0;
    }
    if (currentPage == 1) {
        handleKeyDown(delta <= 0 ? VK_DOWN : VK_UP, 0);
        return 0;
    }
    return std::nullopt;
}

std::optional<LRESULT> routeCapturedButton(HWND window, UINT message, WPARAM wParam) {
    if (!keyCapture.captureActive || !keyCapture.captureArmed) return std::nullopt;
    const std::string name = mouseKeyName(message, wParam);
    keyCapture.ignoreNextLeftUp = message == WM_LBUTTONDOWN;
    // Its release is ours to swallow wherever it happens.
    if (keyCapture.ignoreNextLeftUp && window != nullptr) SetCapture(window);
    finishCapture(name);
    return message == WM_XBUTTONDOWN ? TRUE : 0;
}

}  // namespace quellmark::launcher
