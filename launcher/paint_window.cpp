// Every paint redraws the whole canvas into a fresh bitmap and copies it to
// the window in one go, so the window never flickers and no page has to
// know what was on screen before.
#include "launcher/paint_window.h"

#include <cstring>

#include "launcher/accessible_window.h"
#include "launcher/drawing.h"
#include "launcher/gdi_objects.h"
#include "launcher/home_page.h"
#include "launcher/settings/controls_page.h"
#include "launcher/settings/settings_page.h"
#include "launcher/widgets.h"

namespace quellmark::launcher {

void paintWindow(HDC dc, Launcher& launcher) {
    launcher.view.painted.clear();
    fillRect(dc, 0, 0, CanvasWidth, CanvasHeight, palette::Background);
    SetBkMode(dc, TRANSPARENT);
    switch (launcher.view.page) {
    case Page::Home: paintHomePage(dc, launcher.view, launcher.model); break;
    case Page::Settings: paintSettingsPage(dc, launcher.view, launcher.model.settings); break;
    case Page::Controls: paintControlsPage(dc, launcher.view, launcher.model.bindings); break;
    }
    drawControllerFocus(dc, launcher.view);
}

void mapCanvas(HDC dc, int dpi) {
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 96, 96, nullptr);
    SetViewportExtEx(dc, dpi, dpi, nullptr);
}

void paintOffscreen(HWND window, Launcher& launcher) {
    PaintContext paint(window);
    RECT client{};
    GetClientRect(window, &client);
    MemoryDc memory(CreateCompatibleDC(paint.get()));
    GdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(paint.get(), client.right, client.bottom));
    if (!memory || !bitmap) return;
    SelectedObject selected(memory.get(), bitmap.get());
    {
        SavedDcState saved(memory.get());
        mapCanvas(memory.get(), launcher.view.dpi);
        paintWindow(memory.get(), launcher);
        announceChanges(window, launcher.view.painted.previous(), launcher.view.painted.all());
    }
    BitBlt(paint.get(), 0, 0, client.right, client.bottom, memory.get(), 0, 0, SRCCOPY);
}

COLORREF CanvasPixels::at(int x, int y) const {
    const size_t offset = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return RGB(bytes[offset + 2], bytes[offset + 1], bytes[offset]);
}

CanvasPixels paintCanvasPixels(Launcher& launcher, int dpi) {
    return paintCanvasPixels(dpi, [&](HDC dc) { paintWindow(dc, launcher); });
}

CanvasPixels paintCanvasPixels(int dpi, const std::function<void(HDC)>& paint) {
    CanvasPixels result;
    const int width = MulDiv(CanvasWidth, dpi, 96);
    const int height = MulDiv(CanvasHeight, dpi, 96);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    MemoryDc memory(CreateCompatibleDC(nullptr));
    void* bits = nullptr;
    GdiObject<HBITMAP> bitmap(CreateDIBSection(memory.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!memory || !bitmap || bits == nullptr) return result;
    {
        SelectedObject selected(memory.get(), bitmap.get());
        SavedDcState saved(memory.get());
        mapCanvas(memory.get(), dpi);
        paint(memory.get());
        GdiFlush();
    }
    result.width = width;
    result.height = height;
    result.bytes.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    std::memcpy(result.bytes.data(), bits, result.bytes.size());
    return result;
}

}  // namespace quellmark::launcher
