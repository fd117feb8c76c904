#include "launcher/input_routing.h"

#include "launcher/actions.h"
#include "launcher/home_page.h"
#include "launcher/settings/controls_page.h"
#include "launcher/settings/key_names.h"
#include "launcher/settings/settings_page.h"

namespace quellmark::launcher {

bool handleKeyDown(Launcher& launcher, WPARAM virtualKey, LPARAM keyData) {
    if (launcher.view.keyCapture.captureActive) return handleControlsKey(launcher, virtualKey, keyData);
    switch (launcher.view.page) {
    case Page::Home: return handleHomeKey(launcher, virtualKey);
    case Page::Settings: return handleSettingsKey(launcher, virtualKey);
    case Page::Controls: return handleControlsKey(launcher, virtualKey, keyData);
    }
    return false;
}

std::optional<LRESULT> routeKeyDown(Launcher& launcher, WPARAM virtualKey, LPARAM keyData) {
    KeyCapture& keyCapture = launcher.view.keyCapture;
    if (keyCapture.captureActive && !keyCapture.captureArmed) keyCapture.captureArmed = true;
    if (handleKeyDown(launcher, virtualKey, keyData)) return 0;
    return std::nullopt;
}

std::optional<LRESULT> routeSysKeyDown(Launcher& launcher, WPARAM virtualKey, LPARAM keyData) {
    // Alt combinations are the system's (the window menu, Alt+F4) unless a
    // capture waits for a key; they never reach a page, so Alt+Enter cannot
    // start the game.
    if (launcher.view.keyCapture.captureActive) return routeKeyDown(launcher, virtualKey, keyData);
    return std::nullopt;
}

std::optional<LRESULT> routeSysChar(const Launcher& launcher) {
    // No menu activation and no beep for the Alt combinations a capture takes.
    if (launcher.view.keyCapture.captureActive) return 0;
    return std::nullopt;
}

std::optional<LRESULT> routeMouseWheel(Launcher& launcher, WPARAM wParam) {
    const auto delta = static_cast<short>(HIWORD(wParam));
    const KeyCapture& keyCapture = launcher.view.keyCapture;
    if (keyCapture.captureActive && keyCapture.captureArmed) {
        finishCapture(launcher, mouseKeyName(WM_MOUSEWHEEL, wParam));
        return 0;
    }
    if (launcher.view.page == Page::Settings) {
        handleKeyDown(launcher, delta <= 0 ? VK_DOWN : VK_UP, 0);
        return 0;
    }
    return std::nullopt;
}

std::optional<LRESULT> routeCapturedButton(Launcher& launcher, HWND window, UINT message, WPARAM wParam) {
    KeyCapture& keyCapture = launcher.view.keyCapture;
    if (!keyCapture.captureActive || !keyCapture.captureArmed) return std::nullopt;
    const std::string name = mouseKeyName(message, wParam);
    keyCapture.ignoreNextLeftUp = message == WM_LBUTTONDOWN;
    // Its release is ours to swallow wherever it happens.
    if (keyCapture.ignoreNextLeftUp && window != nullptr) SetCapture(window);
    finishCapture(launcher, name);
    return message == WM_XBUTTONDOWN ? TRUE : 0;
}

}  // namespace quellmark::launcher
