#include "tests/window/launcher_window.h"

#include <tlhelp32.h>
#include <windowsx.h>

#include <cwctype>
#include <stdexcept>
#include <string>

namespace quellmark::testing {
namespace {

constexpr int canvasWidth = 960;

struct WindowSearch {
    DWORD processId;
    const wchar_t* className;
    const wchar_t* title;  // nullptr: any
    HWND found;
};

BOOL CALLBACK matchWindow(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->processId) return TRUE;
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    if (std::wstring(name) != search->className) return TRUE;
    if (search->title != nullptr) {
        wchar_t title[256] = {};
        GetWindowTextW(window, title, 256);
        if (std::wstring(title) != search->title) return TRUE;
    }
    search->found = window;
    return FALSE;
}

HWND findWindow(DWORD processId, const wchar_t* className, const wchar_t* title) {
    WindowSearch search{processId, className, title, nullptr};
    EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

}  // namespace

COLORREF WindowPixels::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
    const size_t offset = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return RGB(bytes[offset + 2], bytes[offset + 1], bytes[offset]);
}

int WindowPixels::runOf(COLORREF colour, int x, int y) const {
    int count = 0;
    while (x + count < width && at(x + count, y) == colour) ++count;
    return count;
}

LauncherWindow::LauncherWindow(const std::filesystem::path& installation, const std::wstring& arguments,
                               bool expectWindow) {
    const std::filesystem::path program = installation / L"QuellmarkLauncher.exe";
    std::wstring commandLine = L"\"" + program.wstring() + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // Wine has been seen to refuse a start now and then on a busy machine,
    // right after the program was copied: tried again for a few seconds, and
    // the last error is named when it stays refused.
    DWORD error = 0;
    for (int tries = 0; tries < 20; ++tries) {
        if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                           installation.c_str(), &startup, &info)) {
            error = 0;
            break;
        }
        error = GetLastError();
        Sleep(250);
    }
    if (error != 0) throw std::runtime_error("cannot start the launcher (error " + std::to_string(error) + ")");
    CloseHandle(info.hThread);
    process_.reset(info.hProcess);
    processId_ = info.dwProcessId;
    if (!expectWindow) return;
    for (int tries = 0; tries < 400 && window_ == nullptr; ++tries) {
        window_ = findLauncherWindow(processId_);
        if (window_ == nullptr) Sleep(50);
    }
    if (window_ == nullptr) throw std::runtime_error("the launcher window did not appear");
    // Clicks hit the zones of the last paint, so the first paint must have happened.
    if (!waitFor([](const WindowPixels& pixels) { return pixels.width > 0 && pixels.at(1, 1) == RGB(12, 17, 24); })) {
        throw std::runtime_error("the launcher window was never painted");
    }
    // Keep the real pointer off the window until a test points somewhere.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
}

LauncherWindow::~LauncherWindow() {
    if (WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT && IsWindow(window_)) {
        PostMessageW(window_, WM_CLOSE, 0, 0);
        // A build in progress asks first.
        answerMessageBox(processId_, L"Quellmark Vantorel", IDOK, 1000);
    }
    if (WaitForSingleObject(process_.get(), 15000) == WAIT_TIMEOUT) {
        TerminateProcess(process_.get(), 1);
        WaitForSingleObject(process_.get(), 5000);
    }
}

int LauncherWindow::dpi() const {
    RECT client{};
    GetClientRect(window_, &client);
    return MulDiv(client.right, 96, canvasWidth);
}

WindowPixels LauncherWindow::capture() const {
    WindowPixels pixels;
    RECT client{};
    GetClientRect(window_, &client);
    HDC windowDc = GetDC(window_);
    HDC memory = CreateCompatibleDC(windowDc);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = client.right;
    info.bmiHeader.biHeight = -client.bottom;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr && bits != nullptr) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, client.right, client.bottom, windowDc, 0, 0, SRCCOPY);
        GdiFlush();
        pixels.width = client.right;
        pixels.height = client.bottom;
        const auto* begin = static_cast<const uint8_t*>(bits);
        pixels.bytes.assign(begin, begin + static_cast<size_t>(client.right) * static_cast<size_t>(client.bottom) * 4);
        SelectObject(memory, previous);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(window_, windowDc);
    return pixels;
}

POINT LauncherWindow::toClient(int x, int y) const {
    const int scale = dpi();
    return POINT{MulDiv(x, scale, 96), MulDiv(y, scale, 96)};
}

void LauncherWindow::post(UINT message, WPARAM wParam, LPARAM lParam) const {
    PostMessageW(window_, message, wParam, lParam);
}

// The real pointer goes to the same point first: the window asks for a leave
// notification on every move, and a real pointer elsewhere would end the
// hover (and a press) with WM_MOUSELEAVE while the posted messages arrive.
void LauncherWindow::pointAt(POINT client) const {
    ClientToScreen(window_, &client);
    SetCursorPos(client.x, client.y);
}

void LauncherWindow::move(int x, int y) const {
    const POINT at = toClient(x, y);
    pointAt(at);
    post(WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
}

void LauncherWindow::press(UINT downMessage, UINT upMessage, WPARAM buttons, int x, int y) const {
    const POINT at = toClient(x, y);
    pointAt(at);
    post(WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    post(downMessage, buttons, MAKELPARAM(at.x, at.y));
    if (upMessage != 0) post(upMessage, 0, MAKELPARAM(at.x, at.y));
}

void LauncherWindow::click(int x, int y) const { press(WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, x, y); }

void LauncherWindow::key(UINT virtualKey, UINT scanCode, bool extended) const {
    const LPARAM data = static_cast<LPARAM>(1u | (scanCode << 16) | (extended ? 1u << 24 : 0u));
    post(WM_KEYDOWN, virtualKey, data);
    post(WM_KEYUP, virtualKey, data | static_cast<LPARAM>(0xC0000000u));
}

void LauncherWindow::wheel(int delta) const {
    post(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta))), 0);
}

void LauncherWindow::close() const { post(WM_CLOSE, 0, 0); }

bool LauncherWindow::waitFor(const std::function<bool(const WindowPixels&)>& check, DWORD timeoutMs) const {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        if (check(capture())) return true;
        if (GetTickCount64() > deadline) return false;
        Sleep(50);
    }
}

DWORD LauncherWindow::waitForExit(DWORD timeoutMs) const {
    if (WaitForSingleObject(process_.get(), timeoutMs) == WAIT_TIMEOUT) return STILL_ACTIVE;
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process_.get(), &code);
    return code;
}

HWND findLauncherWindow(DWORD processId) { return findWindow(processId, L"QuellmarkVantorelLauncher", nullptr); }

bool answerMessageBox(DWORD processId, const std::wstring& caption, int button, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    HWND answered = nullptr;
    for (;;) {
        HWND box = findWindow(processId, L"#32770", caption.c_str());
        if (answered != nullptr && box != answered) return true;  // the box we answered is gone
        if (box != nullptr) {
            answered = box;
            HWND control = GetDlgItem(box, button);
            if (control != nullptr) {
                PostMessageW(control, BM_CLICK, 0, 0);
            } else {
                PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
            }
        }
        if (GetTickCount64() > deadline) return false;
        Sleep(200);
    }
}

std::vector<DWORD> runningProcesses(const std::vector<std::wstring>& names) {
    std::vector<DWORD> found;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return found;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        const std::wstring exe = lower(std::filesystem::path(entry.szExeFile).filename().wstring());
        for (const std::wstring& name : names) {
            if (exe == lower(name)) found.push_back(entry.th32ProcessID);
        }
    }
    CloseHandle(snapshot);
    return found;
}

void xdotool(const std::wstring& arguments) {
    std::wstring commandLine = L"xdotool " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(L"Z:\\usr\\bin\\xdotool", commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info)) {
        throw std::runtime_error("cannot run xdotool");
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    Sleep(300);
}

void setSystemDpi(DWORD dpi) {
    RegSetKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels", REG_DWORD, &dpi, sizeof dpi);
}

}  // namespace quellmark::testing
