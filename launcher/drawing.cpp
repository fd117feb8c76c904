// Brushes and pens are made for one call and deleted after it; only the
// fonts are kept, because every paint needs all of them.
#include "launcher/drawing.h"

#include <array>

#include "launcher/gdi_objects.h"

namespace quellmark::launcher {
namespace {

struct FontSpec {
    int height;
    int weight;
};

constexpr std::array<FontSpec, 6> fontSpecs{{
    {-64, FW_BOLD},      // TitleFont
    {-34, FW_SEMIBOLD},  // HeadingFont
    {-21, FW_SEMIBOLD},  // ButtonFont
    {-16, FW_NORMAL},    // BodyFont
    {-14, FW_NORMAL},    // SmallFont
    {-12, FW_NORMAL},    // FootnoteFont
}};

std::array<GdiObject<HFONT>, 6>& fonts() {
    static std::array<GdiObject<HFONT>, 6> instances;
    return instances;
}

}  // namespace

bool createFonts() {
    for (size_t i = 0; i < fontSpecs.size(); ++i) {
        if (fonts()[i]) continue;
        fonts()[i].reset(CreateFontW(fontSpecs[i].height, 0, 0, 0, fontSpecs[i].weight, FALSE, FALSE, FALSE,
                                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                                     DEFAULT_PITCH | FF_DONTCARE, L"Segoe UI"));
        if (!fonts()[i]) return false;
    }
    return true;
}

HFONT fontHandle(Font font) { return fonts()[static_cast<size_t>(font)].get(); }

void fillRect(HDC dc, int x, int y, int w, int h, COLORREF colour) {
    GdiObject<HBRUSH> brush(CreateSolidBrush(colour));
    const RECT area{x, y, x + w, y + h};
    FillRect(dc, &area, brush.get());
}

void drawLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour, int width) {
    GdiObject<HPEN> pen(CreatePen(PS_SOLID, width, colour));
    SelectedObject selected(dc, pen.get());
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

void drawText(HDC dc, const std::wstring& text, int x, int y, int w, int h, Font font, COLORREF colour, UINT flags) {
    SelectedObject selected(dc, fontHandle(font));
    const COLORREF previousColour = SetTextColor(dc, colour);
    RECT area{x, y, x + w, y + h};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, flags | DT_NOPREFIX);
    SetTextColor(dc, previousColour);
}

}  // namespace quellmark::launcher
