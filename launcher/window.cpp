#include "launcher/window.h"

#include <dwmapi.h>
#include <windowsx.h>

#include <exception>
#include <optional>

#include "launcher/actions.h"
#include "launcher/build_check.h"
#include "launcher/build_runner.h"
#include "launcher/click_zones.h"
#include "launcher/drawing.h"
#include "launcher/game_launch.h"
#include "launcher/input_routing.h"
#include "launcher/launcher_state.h"
#include "launcher/paint_window.h"
#include "launcher/settings/controls_page.h"

namespace quellmark::launcher {
namespace {

constexpr DWORD windowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD useImmersiveDarkMode = 20;  // DWMWA_USE_IMMERSIVE_DARK_MODE, missing from older SDK headers

ZoneKey keyOf(const std::optional<ClickZone>& zone) {
    return zone ? ZoneKey{zone->action, zone->index, zone->slot} : ZoneKey{};
}

LRESULT onMouseMove(HWND window, LPARAM lParam) {
    const std::optional<ClickZone> zone = hitTest(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    const ZoneKey key = keyOf(zone);
    if (!(key == hoverZone)) {
        hoverZone = key;
        invalidateWindow();
    }
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
    TrackMouseEvent(&track);
    SetCursor(LoadCursorW(nullptr, zone ? IDC_HAND : IDC_ARROW));
    return 0;
}

LRESULT onMouseLeave() {
    hoverZone = ZoneKey{};
    pressedAction = -1;
    invalidateWindow();
    return 0;
}

LRESULT onLeftButtonDown(HWND window, LPARAM lParam) {
    // A captured press whose release never reached us (it happened outside
    // the window) must not swallow this click.
    keyCapture.ignoreNextLeftUp = false;
    const std::optional<ClickZone> zone = hitTest(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    pressedAction = zone ? zone->action : -1;
    SetCapture(window);
    invalidateWindow();
    return 0;
}

// A click is a press and a release on zones of the same action.
LRESULT onLeftButtonUp(LPARAM lParam) {
    ReleaseCapture();
    if (keyCapture.ignoreNextLeftUp) {
        keyCapture.ignoreNextLeftUp = false;
        return 0;
    }
    const std::optional<ClickZone> zone = hitTest(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    const int32_t pressed = pressedAction;
    pressedAction = -1;
    if (zone && zone->action == pressed) {
        dispatchAction(*zone);
        // The click that began a capture is not itself captured; the next press is.
        if (keyCapture.captureActive) keyCapture.captureArmed = true;
    }
    invalidateWindow();
    return 0;
}

LRESULT onDpiChanged(HWND window, WPARAM wParam, LPARAM lParam) {
    currentDpi = HIWORD(wParam);
    const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
    SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    invalidateWindow();
    return 0;
}

// Closing while the game runs only hides the window (it closes once the game
// ends); closing during a build asks first, because it ends the build.
LRESULT onClose(HWND window) {
    if (gameProcess) {
        closeWhenGameExits = true;
        ShowWindow(window, SW_HIDE);
        return 0;
    }
    if (launcherState == Building) {
        const int answer = MessageBoxW(window, L"Stop building the game? You can start the build again later.",
                                       L"Quellmark Vantorel", MB_ICONQUESTION | MB_OKCANCEL);
        if (answer != IDOK) return 0;
    }
    DestroyWindow(window);
    return 0;
}

void onDiscChecked(bool verified) {
    if (!verified) {
        launcherState = DiscProblem;
    } else {
        launcherState = isGameBuilt(folders.game) ? Ready : NeedsBuild;
    }
}

// The message only says that results wait; what they are comes from our own queue.
void applyWorkerResults() {
    for (const WorkerResult& result : workerResults.take()) {
        switch (result.kind) {
        case WorkerResult::Kind::DiscProgress: progressPercent = result.value; break;
        case WorkerResult::Kind::DiscChecked: onDiscChecked(result.value != 0); break;
        case WorkerResult::Kind::BuildLine: applyBuildLine(result.value, result.text); break;
        case WorkerResult::Kind::BuildFinished: finishBuild(static_cast<DWORD>(result.value)); break;
        }
    }
}

std::optional<LRESULT> handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: SetTimer(window, 1, 500, nullptr); return 0;
    case WM_PAINT: paintOffscreen(window); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT) return TRUE;
        return std::nullopt;
    case WM_DPICHANGED: return onDpiChanged(window, wParam, lParam);
    case WM_MOUSEMOVE: return onMouseMove(window, lParam);
    case WM_MOUSELEAVE: return onMouseLeave();
    case WM_LBUTTONDOWN:
        if (auto captured = routeCapturedButton(window, message, wParam)) return captured;
        return onLeftButtonDown(window, lParam);
    case WM_LBUTTONUP: return onLeftButtonUp(lParam);
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (auto captured = routeCapturedButton(window, message, wParam)) return captured;
        return 0;
    case WM_XBUTTONDOWN:
        if (auto captured = routeCapturedButton(window, message, wParam)) return captured;
        return TRUE;
    case WM_KEYDOWN: return routeKeyDown(wParam, lParam);
    case WM_SYSKEYDOWN: return routeSysKeyDown(wParam, lParam);
    case WM_SYSCHAR: return routeSysChar();
    case WM_MOUSEWHEEL: return routeMouseWheel(wParam);
    case WM_TIMER: watchGameExit(); return 0;
    case MSG_WORKER_RESULTS: applyWorkerResults(); break;
    case WM_SHOWWINDOW:
        // Shown again by a second start of the launcher: the pending close is off.
        if (wParam != 0) closeWhenGameExits = false;
        return std::nullopt;
    case WM_CLOSE: return onClose(window);
    case WM_DESTROY:
        quitting.exchange(true);
        PostQuitMessage(0);
        return 0;
    default: return std::nullopt;
    }
    // The worker results end here.
    invalidateWindow();
    return 0;
}

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        if (auto result = handleMessage(window, message, wParam, lParam)) return *result;
    } catch (const std::exception&) {
        // Nothing may unwind through the system's message dispatch. The action
        // that failed (a folder that could not be created, a file that could
        // not be read back) is dropped; the window stays usable.
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

HWND createMainWindow() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    windowClass.hIconSm = windowClass.hIcon;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = launcherWindowClass;
    if (!RegisterClassExW(&windowClass)) return nullptr;

    currentDpi = static_cast<int32_t>(GetDpiForSystem());
    RECT frame{0, 0, MulDiv(CanvasWidth, currentDpi, 96), MulDiv(CanvasHeight, currentDpi, 96)};
    AdjustWindowRectExForDpi(&frame, windowStyle, FALSE, 0, static_cast<UINT>(currentDpi));
    mainWindow = CreateWindowExW(0, launcherWindowClass, L"Quellmark Vantorel", windowStyle, CW_USEDEFAULT,
                                 CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                 instance, nullptr);
    if (mainWindow == nullptr) return nullptr;
    currentDpi = static_cast<int32_t>(GetDpiForWindow(mainWindow));
    const BOOL dark = TRUE;
    DwmSetWindowAttribute(mainWindow, useImmersiveDarkMode, &dark, sizeof dark);
    ShowWindow(mainWindow, SW_SHOWDEFAULT);
    UpdateWindow(mainWindow);
    return mainWindow;
}

}  // namespace quellmark::launcher
