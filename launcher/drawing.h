// The look of the launcher: its colours, its six fonts and the primitives
// every page draws with. All coordinates are logical units of the fixed
// 960 x 640 canvas; the device context's mapping mode scales them to the
// window's DPI, so nothing here ever deals with pixels.
#pragma once

#include <windows.h>

#include <string>

namespace quellmark::launcher {

inline constexpr int CanvasWidth = 960;
inline constexpr int CanvasHeight = 640;

namespace palette {
inline constexpr COLORREF Background = RGB(12, 17, 24);
inline constexpr COLORREF Panel = RGB(22, 31, 42);
inline constexpr COLORREF PanelHover = RGB(31, 45, 60);
inline constexpr COLORREF TextBright = RGB(236, 244, 247);
inline constexpr COLORREF Accent = RGB(91, 232, 218);
inline constexpr COLORREF AccentPressed = RGB(60, 190, 181);
inline constexpr COLORREF TextMuted = RGB(152, 173, 185);
inline constexpr COLORREF TextDim = RGB(92, 112, 124);
inline constexpr COLORREF Divider = RGB(39, 57, 70);
inline constexpr COLORREF WarningDot = RGB(255, 164, 108);
inline constexpr COLORREF WarningText = RGB(255, 184, 137);
// Only the settings and controls pages use these two.
inline constexpr COLORREF RowHover = RGB(17, 24, 33);
inline constexpr COLORREF RowStripe = RGB(16, 22, 30);
}  // namespace palette

enum class Font { TitleFont, HeadingFont, ButtonFont, BodyFont, SmallFont, FootnoteFont };

// The DrawTextW flag sets the pages use.
inline constexpr UINT TextLeftEllipsis = 0x8024;  // DT_END_ELLIPSIS | DT_VCENTER | DT_SINGLELINE
inline constexpr UINT TextCentred = 0x25;         // DT_CENTER | DT_VCENTER | DT_SINGLELINE
inline constexpr UINT TextRight = 0x26;           // DT_RIGHT | DT_VCENTER | DT_SINGLELINE
inline constexpr UINT TextWrap = 0x10;            // DT_WORDBREAK

// Creates the six fonts once; they live until the process ends. Returns
// false when one of them could not be made.
bool createFonts();
HFONT fontHandle(Font font);

void fillRect(HDC dc, int x, int y, int w, int h, COLORREF colour);
void drawLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour, int width);
void drawText(HDC dc, const std::wstring& text, int x, int y, int w, int h, Font font, COLORREF colour, UINT flags);

}  // namespace quellmark::launcher
