// Drives a real QuellmarkLauncher.exe from a window test: starts it in an
// installation, finds its window by class, sends it the mouse and keyboard
// messages a user's input produces, and reads back what it drew from the
// window's own device context. Nothing in the launcher knows it is tested.
#pragma once

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/win_handle.h"

namespace quellmark::testing {

// A copy of the client area, 32 bits per pixel, top row first.
struct WindowPixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;

    // CLR_INVALID outside the captured client area (a window that shrank).
    COLORREF at(int x, int y) const;
    // How many pixels of row y, from x onwards, have this colour without a break.
    int runOf(COLORREF colour, int x, int y) const;
};

class LauncherWindow {
public:
    // Starts installation\QuellmarkLauncher.exe with the given arguments and,
    // unless expectWindow is false, waits for its window.
    explicit LauncherWindow(const std::filesystem::path& installation, const std::wstring& arguments = L"",
                            bool expectWindow = true);
    LauncherWindow(const LauncherWindow&) = delete;
    LauncherWindow& operator=(const LauncherWindow&) = delete;
    // Closes the window if it is still there and ends the process if it does not end.
    ~LauncherWindow();

    HWND window() const { return window_; }
    HANDLE process() const { return process_.get(); }
    DWORD processId() const { return processId_; }
    // Client pixels per canvas unit times 96, from the client width.
    int dpi() const;

    WindowPixels capture() const;
    // Client pixel of a canvas point.
    POINT toClient(int x, int y) const;

    // Input at canvas coordinates.
    void move(int x, int y) const;
    void click(int x, int y) const;
    void press(UINT downMessage, UINT upMessage, WPARAM buttons, int x, int y) const;
    void key(UINT virtualKey, UINT scanCode, bool extended = false) const;
    void wheel(int delta) const;
    void close() const;

    // Polls the window's pixels until the check holds; false after timeoutMs.
    bool waitFor(const std::function<bool(const WindowPixels&)>& check, DWORD timeoutMs = 10000) const;
    // Exit code once the process ended, or STILL_ACTIVE after timeoutMs.
    DWORD waitForExit(DWORD timeoutMs) const;

private:
    void post(UINT message, WPARAM wParam, LPARAM lParam) const;
    void pointAt(POINT client) const;

    UniqueHandle process_;
    DWORD processId_ = 0;
    HWND window_ = nullptr;
};

// The top-level launcher window that belongs to the process, or nullptr.
HWND findLauncherWindow(DWORD processId);
// Waits for a message box with this caption owned by the process and presses one of its buttons.
bool answerMessageBox(DWORD processId, const std::wstring& caption, int button, DWORD timeoutMs = 10000);
// Ids of running processes whose executable file name is one of these (compared without regard to case).
std::vector<DWORD> runningProcesses(const std::vector<std::wstring>& names);
// Runs xdotool on the X display Wine draws on, for input that arrives through
// the X server like a user's. Gives it a moment, since Wine cannot wait for a
// Linux program; callers wait for the effect.
void xdotool(const std::wstring& arguments);
// Sets the system DPI of this Wine prefix for launchers started afterwards.
void setSystemDpi(DWORD dpi);

}  // namespace quellmark::testing
