// Painting the whole canvas: into the window through an off-screen bitmap,
// and into any device context already mapped to the canvas (the screenshot
// form and the tests paint into a memory bitmap the same way).
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "launcher/launcher.h"

namespace quellmark::launcher {

// Paints the view's page and records its painted elements anew. dc must map the
// 960 x 640 canvas (mapCanvas).
void paintWindow(HDC dc, Launcher& launcher);
// MM_ANISOTROPIC with the 96-unit canvas scaled to dpi.
void mapCanvas(HDC dc, int dpi);
// WM_PAINT: paints off-screen at the view's DPI and copies the result to the window.
void paintOffscreen(HWND window, Launcher& launcher);

// The canvas painted at dpi into a 32-bit top-down bitmap (blue, green, red,
// unused per pixel, top row first); empty when the bitmap cannot be made.
struct CanvasPixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;

    // RGB() value of a pixel.
    COLORREF at(int x, int y) const;
};
CanvasPixels paintCanvasPixels(Launcher& launcher, int dpi);
// The same with any painter of the mapped canvas in place of the pages.
CanvasPixels paintCanvasPixels(int dpi, const std::function<void(HDC)>& paint);

}  // namespace quellmark::launcher
