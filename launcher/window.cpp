#include "launcher/window.h"

#include <dwmapi.h>
#include <windowsx.h>

#include <exception>
#include <optional>
#include <utility>

#include "common/system_function.h"
#include "launcher/accessible_window.h"
#include "launcher/actions.h"
#include "launcher/build_check.h"
#include "launcher/build_runner.h"
#include "launcher/controller_polling.h"
#include "launcher/drawing.h"
#include "launcher/game_launch.h"
#include "launcher/input_routing.h"
#include "launcher/paint_window.h"
#include "launcher/window_size.h"

namespace quellmark::launcher {
namespace {

constexpr DWORD windowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD useImmersiveDarkMode = 20;  // DWMWA_USE_IMMERSIVE_DARK_MODE, missing from older SDK headers

ZoneKey keyOf(const std::optional<ClickZone>& zone) {
    return zone ? ZoneKey{zone->action, zone->index, zone->slot} : ZoneKey{};
}

LRESULT onMouseMove(Launcher& launcher, HWND window, LPARAM lParam) {
    if (std::exchange(launcher.view.controller.lastPointer, lParam) != lParam) hideControllerFocus(launcher);
    const std::optional<ClickZone> zone = launcher.view.hitTest(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    const ZoneKey key = keyOf(zone);
    if (!(key == launcher.view.hoverZone)) {
        launcher.view.hoverZone = key;
        repaint(launcher.model);
    }
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
    TrackMouseEvent(&track);
    SetCursor(LoadCursorW(nullptr, zone ? IDC_HAND : IDC_ARROW));
    return 0;
}

LRESULT onMouseLeave(Launcher& launcher) {
    launcher.view.hoverZone = ZoneKey{};
    launcher.view.pressedAction = -1;
    repaint(launcher.model);
    return 0;
}

LRESULT onLeftButtonDown(Launcher& launcher, HWND window, LPARAM lParam) {
    // A captured press whose release never reached us (it happened outside
    // the window) must not swallow this click.
    launcher.view.keyCapture.ignoreNextLeftUp = false;
    const std::optional<ClickZone> zone = launcher.view.hitTest(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    launcher.view.pressedAction = zone ? zone->action : -1;
    SetCapture(window);
    repaint(launcher.model);
    return 0;
}

// What a click on a zone does, whether the mouse made it or a reader's default action.
void completeClick(Launcher& launcher, const ClickZone& zone) {
    dispatchAction(launcher, zone);
    // The click that began a capture is not itself captured; the next press is.
    KeyCapture& keyCapture = launcher.view.keyCapture;
    if (keyCapture.captureActive) keyCapture.captureArmed = true;
}

// A click is a press and a release on zones of the same action.
LRESULT onLeftButtonUp(Launcher& launcher, LPARAM lParam) {
    LauncherView& view = launcher.view;
    ReleaseCapture();
    if (view.keyCapture.ignoreNextLeftUp) {
        view.keyCapture.ignoreNextLeftUp = false;
        return 0;
    }
    const std::optional<ClickZone> zone = view.hitTest(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    const int32_t pressed = view.pressedAction;
    view.pressedAction = -1;
    if (zone && zone->action == pressed) completeClick(launcher, *zone);
    repaint(launcher.model);
    return 0;
}

// Any program can send WM_DPICHANGED: only a DPI a monitor can have, with
// the rectangle the system suggests for it, is taken.
LRESULT onDpiChanged(Launcher& launcher, HWND window, WPARAM wParam, LPARAM lParam) {
    const int dpi = HIWORD(wParam);
    const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
    if (suggested == nullptr || !isMonitorDpi(dpi)) return 0;
    launcher.view.dpi = dpi;
    SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    repaint(launcher.model);
    return 0;
}

// Closing while the game runs only hides the window (it closes once the game
// ends); closing during a build asks first, because it ends the build.
LRESULT onClose(LauncherModel& model, HWND window) {
    if (model.gameProcess) {
        model.closeWhenGameExits = true;
        ShowWindow(window, SW_HIDE);
        return 0;
    }
    if (model.state == Building) {
        const int answer = MessageBoxW(window, L"Stop building the game? You can start the build again later.",
                                       L"Quellmark Vantorel", MB_ICONQUESTION | MB_OKCANCEL);
        if (answer != IDOK) return 0;
    }
    DestroyWindow(window);
    return 0;
}

void onDiscChecked(LauncherModel& model, bool verified) {
    if (!verified) {
        model.state = DiscProblem;
    } else {
        settleBuiltState(model);
    }
}

// The message only says that results wait; what they are comes from our own queue.
void applyWorkerResults(LauncherModel& model) {
    for (const WorkerResult& result : model.workerResults.take()) {
        switch (result.kind) {
        case WorkerResult::Kind::DiscProgress: model.progressPercent = result.value; break;
        case WorkerResult::Kind::DiscChecked: onDiscChecked(model, result.value != 0); break;
        case WorkerResult::Kind::BuildLine: applyBuildLine(model, result.value, result.text); break;
        case WorkerResult::Kind::BuildFinished: finishBuild(model, static_cast<DWORD>(result.value)); break;
        case WorkerResult::Kind::LastBuildRead: onLastBuildRead(model); break;
        case WorkerResult::Kind::ReportWritten: model.reportThread.join(); break;
        }
    }
}

std::optional<LRESULT> handleMessage(Launcher& launcher, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LauncherModel& model = launcher.model;
    switch (message) {
    case WM_CREATE:
        SetTimer(window, 1, 500, nullptr);
        startControllerReading(launcher, window);
        return 0;
    case WM_PAINT: paintOffscreen(window, launcher); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT) return TRUE;
        return std::nullopt;
    case WM_DPICHANGED: return onDpiChanged(launcher, window, wParam, lParam);
    case WM_MOUSEMOVE: return onMouseMove(launcher, window, lParam);
    case WM_MOUSELEAVE: return onMouseLeave(launcher);
    case WM_LBUTTONDOWN:
        hideControllerFocus(launcher);
        if (auto captured = routeCapturedButton(launcher, window, message, wParam)) return captured;
        return onLeftButtonDown(launcher, window, lParam);
    case WM_LBUTTONUP: return onLeftButtonUp(launcher, lParam);
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        hideControllerFocus(launcher);
        if (auto captured = routeCapturedButton(launcher, window, message, wParam)) return captured;
        return 0;
    case WM_XBUTTONDOWN:
        hideControllerFocus(launcher);
        if (auto captured = routeCapturedButton(launcher, window, message, wParam)) return captured;
        return TRUE;
    case WM_KEYDOWN: return routeKeyDown(launcher, wParam, lParam);
    case WM_SYSKEYDOWN: return routeSysKeyDown(launcher, wParam, lParam);
    case WM_SYSCHAR: return routeSysChar(launcher);
    case WM_MOUSEWHEEL: return routeMouseWheel(launcher, wParam);
    case WM_TIMER:
        if (wParam == controllerTimer) {
            readController(launcher, window);
        } else {
            watchGameExit(model);
        }
        return 0;
    case WM_DEVICECHANGE:
        // A controller may have arrived: looked for now rather than at the next slow look.
        if (launcher.view.controller.device && !launcher.view.controller.device->connected()) {
            readController(launcher, window);
        }
        return std::nullopt;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) readController(launcher, window);
        return std::nullopt;
    case MSG_WORKER_RESULTS: applyWorkerResults(model); break;
    case WM_GETOBJECT: return answerGetObject(launcher, window, wParam, lParam);
    case MSG_ACCESSIBLE_CLICK:
        // Posted by a default action; a question the window asks meanwhile holds it off, as it holds off clicks.
        if (const std::optional<ClickZone> zone = accessibleClick(launcher.view, wParam, lParam);
            zone && IsWindowEnabled(window)) {
            completeClick(launcher, *zone);
        }
        break;
    case WM_SHOWWINDOW:
        // Shown again by a second start of the launcher: the pending close is off.
        if (wParam != 0) model.closeWhenGameExits = false;
        return std::nullopt;
    case WM_CLOSE: return onClose(model, window);
    case WM_DESTROY:
        // Only wakes the message loop, which ends once the window is really
        // gone: any program can post WM_DESTROY (or WM_QUIT) to us.
        PostQuitMessage(0);
        return 0;
    default: return std::nullopt;
    }
    // The worker results end here.
    repaint(model);
    return 0;
}

// The Launcher comes with the window's creation (our own CreateWindowExW's
// WM_NCCREATE) and is kept in the window's user data; the few messages that
// arrive before it get the defaults.
void attachLauncher(HWND window, LPARAM createParameters) {
    auto* launcher = static_cast<Launcher*>(reinterpret_cast<const CREATESTRUCTW*>(createParameters)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(launcher));
    launcher->model.window = window;
}

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* launcher = reinterpret_cast<Launcher*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCCREATE) {
        // Any program can send WM_NCCREATE; a later one changes nothing, not even the title.
        if (launcher != nullptr) return TRUE;
        attachLauncher(window, lParam);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (launcher == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    try {
        if (auto result = handleMessage(*launcher, window, message, wParam, lParam)) return *result;
    } catch (const std::exception&) {
        // Nothing may unwind through the system's message dispatch. The action
        // that failed (a folder that could not be created, a file that could
        // not be read back) is dropped; the window stays usable.
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// dwmapi.dll is not one of the DLLs Windows always takes from the system
// folder, so it is not imported (it would be looked for beside the program
// first) but loaded from there. The title bar's colour is a wish: when the
// DLL or the attribute is missing, the window stays as it is.
void askForDarkTitleBar(HWND window) {
    try {
        const SystemFunction<decltype(DwmSetWindowAttribute)> setWindowAttribute(L"dwmapi.dll",
                                                                                 "DwmSetWindowAttribute");
        const BOOL dark = TRUE;
        setWindowAttribute(window, useImmersiveDarkMode, &dark, static_cast<DWORD>(sizeof dark));
    } catch (const std::exception&) {
    }
}

// The window's outer size whose client area shows the canvas at dpi.
SIZE frameSizeFor(int dpi) {
    const ClientSize client = canvasClientSize(dpi);
    RECT frame{0, 0, client.width, client.height};
    AdjustWindowRectExForDpi(&frame, windowStyle, FALSE, 0, static_cast<UINT>(dpi));
    return {frame.right - frame.left, frame.bottom - frame.top};
}

}  // namespace

HWND createMainWindow(Launcher& launcher, WindowDpiQuery windowDpiOf) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    // The title bar and the taskbar's small button take the group's own small
    // image (16 px at 100 %), not the large one scaled down.
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                        GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                                        LR_DEFAULTCOLOR));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = launcherWindowClass;
    if (!RegisterClassExW(&windowClass)) return nullptr;

    int32_t& dpi = launcher.view.dpi;
    dpi = static_cast<int32_t>(GetDpiForSystem());
    const SIZE frame = frameSizeFor(dpi);
    const HWND window = CreateWindowExW(0, launcherWindowClass, L"Quellmark Vantorel", windowStyle, CW_USEDEFAULT,
                                        CW_USEDEFAULT, frame.cx, frame.cy, nullptr, nullptr, instance, &launcher);
    if (window == nullptr) return nullptr;
    // Sized for the system DPI, it may have opened on a monitor with another
    // one: sized again for that, before anyone sees it.
    if (const std::optional<int> monitorDpi = dpiToResizeFor(dpi, static_cast<int>(windowDpiOf(window)))) {
        dpi = *monitorDpi;
        const SIZE resized = frameSizeFor(dpi);
        SetWindowPos(window, nullptr, 0, 0, resized.cx, resized.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    askForDarkTitleBar(window);
    ShowWindow(window, SW_SHOWDEFAULT);
    UpdateWindow(window);
    return window;
}

}  // namespace quellmark::launcher
