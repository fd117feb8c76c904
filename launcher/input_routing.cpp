#include "launcher/input_routing.h"

#include <algorithm>
#include <iterator>

#include "launcher/actions.h"
#include "launcher/page_keys.h"
#include "launcher/settings/key_names.h"

namespace quellmark::launcher {
namespace {

// The page tabs in the order the shoulder buttons go through them.
constexpr ActionId pageTabs[] = {TabHome, TabSettings, TabControls};
// The home page's buttons: the main button above the four smaller ones.
constexpr ActionId homeButtons[] = {MainButton, OpenSettings, OpenControls, OpenSaves, OpenLogs};

void dispatchPlain(Launcher& launcher, ActionId action) { dispatchAction(launcher, ClickZone{0, 0, 0, 0, action, 0, 0}); }

// A page reached by the controller shows its focus where the player looks
// first: the main button at home, the selected row or slot elsewhere (which
// the pages keep).
void showPageByController(Launcher& launcher, ActionId action) {
    dispatchPlain(launcher, action);
    launcher.view.controller.homeFocusAction = MainButton;
}

void stepPage(Launcher& launcher, int step) {
    const auto current = static_cast<int>(launcher.view.page);
    const int count = static_cast<int>(std::size(pageTabs));
    showPageByController(launcher, pageTabs[(current + step + count) % count]);
}

// Up goes to the main button, Down from it to the first button below, Left
// and Right along the buttons below; no wrap.
void moveHomeFocus(LauncherView& view, ControllerInput direction) {
    int32_t& focus = view.controller.homeFocusAction;
    const auto at = std::find(std::begin(homeButtons), std::end(homeButtons), focus) - std::begin(homeButtons);
    const ptrdiff_t last = std::ssize(homeButtons) - 1;
    ptrdiff_t to = at > last ? 0 : at;
    switch (direction) {
    case ControllerInput::Up: to = 0; break;
    case ControllerInput::Down: to = std::max<ptrdiff_t>(to, 1); break;
    case ControllerInput::Left: to = to == 0 ? 0 : std::max<ptrdiff_t>(to - 1, 1); break;
    case ControllerInput::Right: to = to == 0 ? 0 : std::min(to + 1, last); break;
    default: break;
    }
    focus = homeButtons[to];
}

void pressHomeFocus(Launcher& launcher) {
    const int32_t focus = launcher.view.controller.homeFocusAction;
    // The main button as Enter presses it, the others as a click does.
    if (focus == MainButton) {
        handleKeyDown(launcher, VK_RETURN, 0);
    } else {
        dispatchPlain(launcher, static_cast<ActionId>(focus));
    }
}

WPARAM arrowKeyOf(ControllerInput direction) {
    switch (direction) {
    case ControllerInput::Up: return VK_UP;
    case ControllerInput::Down: return VK_DOWN;
    case ControllerInput::Left: return VK_LEFT;
    default: return VK_RIGHT;
    }
}

}  // namespace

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

void routeControllerInput(Launcher& launcher, ControllerInput input) {
    LauncherView& view = launcher.view;
    view.controller.focusShown = true;
    if (view.keyCapture.captureActive) {
        // The capture waits for a key or a mouse button, which is what the game's bindings hold.
        if (input == ControllerInput::Back) handleKeyDown(launcher, VK_ESCAPE, 0);
        repaint(launcher.model);
        return;
    }
    switch (input) {
    case ControllerInput::PreviousPage: stepPage(launcher, -1); break;
    case ControllerInput::NextPage: stepPage(launcher, +1); break;
    case ControllerInput::Back: showPageByController(launcher, BackToHome); break;
    case ControllerInput::Accept:
        if (view.page == Page::Home) {
            pressHomeFocus(launcher);
        } else {
            handleKeyDown(launcher, VK_RETURN, 0);
        }
        break;
    case ControllerInput::Up:
    case ControllerInput::Down:
    case ControllerInput::Left:
    case ControllerInput::Right:
        if (view.page == Page::Home) {
            moveHomeFocus(view, input);
        } else {
            handleKeyDown(launcher, arrowKeyOf(input), 0);
        }
        break;
    }
    repaint(launcher.model);
}

void hideControllerFocus(Launcher& launcher) {
    if (!launcher.view.controller.focusShown) return;
    launcher.view.controller.focusShown = false;
    repaint(launcher.model);
}

}  // namespace quellmark::launcher
