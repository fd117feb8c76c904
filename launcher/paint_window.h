// Painting the whole canvas: into the window through an off-screen bitmap,
// and into any device context already mapped to the canvas (the screenshot
// form and the tests paint into a memory bitmap the same way).
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace quellmark::launcher {

// Paints the page for currentPage and refills the click zones. dc must map
// the 960 x 640 canvas (mapCanvas).
void paintWindow(HDC dc);
// MM_ANISOTROPIC with the 96-unit canvas scaled to dpi.
void mapCanvas(HDC dc, int dpi);
// WM_PAINT: paints off-screen at currentDpi and copies the result to the window.
void paintOffscreen(HWND window);

// The canvas painted at dpi into a 32-bit top-down bitmap (blue, green, red,
// unused per pixel, top row first); empty when the bitmap cannot be made.
struct CanvasPixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;

    // RGB() value of a pixel.
    COLORREF at(int x, int y) const;
};
CanvasPixels paintCanvasPixels(int dpi);

}  // namespace quellmark::launcher
