// The pieces every page is built from: buttons, the page tabs at the top
// right and the header of the settings and controls pages. Each registers
// the click zones of what it draws.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "launcher/launcher.h"

namespace quellmark::launcher {

void drawButton(HDC dc, LauncherView& view, int x, int y, int w, int h, const std::wstring& text, int32_t action,
                bool primary, bool enabled);
void drawTabs(HDC dc, LauncherView& view);
void drawPageHeader(HDC dc, LauncherView& view, const std::wstring& title, const std::wstring& subtitle);

}  // namespace quellmark::launcher
