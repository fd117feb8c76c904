/*
 * Gathers what a process was started with and shows it in a plain Win32 window until that window
 * is closed. describeHandOver collects the data as UTF-8 text, and showHandOverWindow then keeps a
 * pointer to it, opens the window and runs the message loop on the calling thread. Each WM_PAINT
 * comes back through windowProcedure to paint, which draws everything anew from that pointer.
 */
#include "tests/standins/game_window.h"

#include <windows.h>

#include "common/child_process.h"
#include "common/text.h"

namespace quellmark::standin {
namespace {

namespace fs = std::filesystem;

constexpr COLORREF background = RGB(12, 17, 24);
constexpr COLORREF panel = RGB(22, 31, 42);
constexpr COLORREF accent = RGB(91, 232, 218);
constexpr COLORREF textBright = RGB(236, 244, 247);
constexpr COLORREF textMuted = RGB(152, 173, 185);
constexpr int width = 900;
constexpr int height = 560;

// Borrowed, not owned: paint dereferences it unchecked, so it must be set before the window
// exists, and the HandOver must live until the message loop ends.
const HandOver* shown = nullptr;

// FillRect leaves out the right and bottom edges, so exactly w by h pixels are filled: x 40 and w
// 32 cover columns 40 to 71.
void fill(HDC dc, int x, int y, int w, int h, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    RECT rect{x, y, x + w, y + h};
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

// Returns the y for the next line, so calls can be chained. Text too wide for the 40-pixel margins
// ends in an ellipsis, and DT_NOPREFIX keeps an "&" in a value visible. The old font goes back
// into the DC because paint deletes its fonts while the DC is still in use.
int textLine(HDC dc, HFONT font, COLORREF colour, int y, const std::string& text, int lineHeight = 22) {
    HGDIOBJ old = SelectObject(dc, font);
    SetTextColor(dc, colour);
    RECT rect{40, y, width - 40, y + lineHeight};
    const std::wstring wide = utf8ToWide(text);
    DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &rect, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    SelectObject(dc, old);
    return y + lineHeight;
}

void paint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    HFONT title = CreateFontW(-28, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0, L"Segoe UI");
    HFONT heading = CreateFontW(-16, 0, 0, 0, FW_SEMIBOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0, L"Segoe UI");
    HFONT body = CreateFontW(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0, L"Segoe UI");
    fill(dc, 0, 0, width, height, background);
    SetBkMode(dc, TRANSPARENT);
    fill(dc, 40, 30, 32, 3, accent);
    // y runs down the page from here: 42 + 40 + 6 puts the next line at 88, and 88 + 22 + 12 puts
    // the rule at 122.
    int y = textLine(dc, title, textBright, 42, "QUELLMARK  (stand-in game)", 40) + 6;
    y = textLine(dc, body, textMuted, y, "This demo's game only shows what the launcher handed over. Esc closes it.") + 12;
    fill(dc, 40, y, width - 80, 1, panel);
    y += 10;
    y = textLine(dc, heading, accent, y, "Command line");
    y = textLine(dc, body, textBright, y, shown->commandLine) + 10;
    y = textLine(dc, heading, accent, y, "Game variables");
    for (const auto& variable : shown->variables) y = textLine(dc, body, textBright, y, variable);
    y += 10;
    y = textLine(dc, heading, accent, y, "Settings files");
    for (const auto& file : shown->settingsFiles) y = textLine(dc, body, textBright, y, file);
    DeleteObject(title);
    DeleteObject(heading);
    DeleteObject(body);
    EndPaint(window, &ps);
}

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: paint(window); return 0;
        // Claims the erase as done, since paint fills the whole client area itself; erasing first
        // would only add flicker.
        case WM_ERASEBKGND: return 1;
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE) DestroyWindow(window);
            return 0;
        // Posts the WM_QUIT that ends the loop in showHandOverWindow; without it, closing the
        // window would leave that call waiting.
        case WM_DESTROY: PostQuitMessage(0); return 0;
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

HandOver describeHandOver(const fs::path& gameFolder) {
    HandOver handOver;
    handOver.commandLine = wideToUtf8(GetCommandLineW());
    for (const std::wstring& entry : environmentEntries()) {
        const std::string text = wideToUtf8(entry);
        for (const char* prefix : {"PSX_", "QUELLMARK_", "SDL_"}) {
            // A match at position 0 only, and case-sensitive; the entry is kept whole.
            if (text.rfind(prefix, 0) == 0) handOver.variables.push_back(text);
        }
    }
    for (const wchar_t* name : {L"settings.toml", L"mods\\state.toml", L"keybinds.ini", L"launcher.ini"}) {
        const fs::path file = gameFolder / name;
        std::error_code error;
        // The error_code overload does not throw for a missing file, so each name still gets its
        // line.
        const auto size = fs::file_size(file, error);
        handOver.settingsFiles.push_back(pathToUtf8(file) +
                                         (error ? "  (not found)" : "  (" + std::to_string(size) + " bytes)"));
    }
    return handOver;
}

bool showHandOverWindow(const HandOver& handOver) {
    shown = &handOver;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = L"QuellmarkVantorelStandInGame";
    RegisterClassW(&windowClass);
    RECT frame{0, 0, width, height};
    const DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    // Grows the client size to the outer size; left and top turn negative, hence the subtractions
    // below. The style has no sizing border, so paint can rely on the fixed width and height.
    AdjustWindowRect(&frame, style, FALSE);
    HWND window = CreateWindowW(windowClass.lpszClassName, L"Quellmark Vantorel (stand-in game)", style, CW_USEDEFAULT,
                                CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                windowClass.hInstance, nullptr);
    if (window == nullptr) return false;
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return true;
}

}  // namespace quellmark::standin
