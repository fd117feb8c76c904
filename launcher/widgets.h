// The pieces every page is built from: buttons, the page tabs at the top
// right, the header of the settings and controls pages, and texts. Each
// records what it draws as painted elements: what a click on it does, and
// what a screen reader reads out.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "launcher/drawing.h"
#include "launcher/launcher_view.h"

namespace quellmark::launcher {

void drawButton(HDC dc, LauncherView& view, int x, int y, int w, int h, const std::wstring& text, int32_t action,
                bool primary, bool enabled);
void drawTabs(HDC dc, LauncherView& view);
// drawText, and the text read out as it is painted.
void drawLabel(HDC dc, LauncherView& view, const std::wstring& text, int x, int y, int w, int h, Font font,
               COLORREF colour, UINT flags);
// An element in the box (x, y, w, h), the rest of it already filled in.
void addElement(LauncherView& view, PaintedElement element, int x, int y, int w, int h);
// The element in the zone's box whose click, and default action, is the zone's.
void addClickable(LauncherView& view, const ClickZone& zone, PaintedElement element);
// The ring around the element the controller's A acts on, just outside it,
// while the controller focus shows; the page's elements must be recorded first.
void drawControllerFocus(HDC dc, const LauncherView& view);
void drawPageHeader(HDC dc, LauncherView& view, const std::wstring& title, const std::wstring& subtitle);

}  // namespace quellmark::launcher
