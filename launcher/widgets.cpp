#include "launcher/widgets.h"

#include <algorithm>
#include <vector>

#include "launcher/action_ids.h"

namespace quellmark::launcher {
namespace {

struct Tab {
    const wchar_t* text;
    int x;
    int width;
    ActionId action;
    Page page;
};

constexpr Tab tabs[] = {
    {L"HOME", 600, 80, TabHome, Page::Home},
    {L"SETTINGS", 684, 110, TabSettings, Page::Settings},
    {L"CONTROLS", 798, 110, TabControls, Page::Controls},
};

}  // namespace

void drawButton(HDC dc, LauncherView& view, int x, int y, int w, int h, const std::wstring& text, int32_t action,
                bool primary, bool enabled) {
    const bool hovered = enabled && view.isHovered(action);
    const bool pressed = hovered && view.pressedAction == action;
    COLORREF fill = palette::Panel;
    COLORREF textColour = palette::TextDim;
    if (enabled && primary) {
        // A primary button does not react to hovering, only to pressing.
        fill = pressed ? palette::AccentPressed : palette::Accent;
        textColour = palette::Background;
    } else if (enabled) {
        fill = hovered ? palette::PanelHover : palette::Panel;
        textColour = palette::TextBright;
    }
    fillRect(dc, x, y, w, h, fill);
    if (enabled && !primary && hovered) fillRect(dc, x, y + h - 2, w, 2, palette::Accent);
    drawText(dc, text, x + 10, y, w - 20, h, primary ? Font::ButtonFont : Font::BodyFont, textColour, TextCentred);
    // A disabled button cannot be clicked, but a reader still tells of it.
    const bool focused = view.hasControllerFocus(action);
    if (enabled) {
        addClickable(view, {x, y, x + w, y + h, action, 0, 0},
                     {.role = AccessibleRole::PushButton, .name = text, .actionName = L"Press", .focused = focused});
    } else {
        addElement(view, {.role = AccessibleRole::PushButton, .name = text, .unavailable = true, .focused = focused}, x,
                   y, w, h);
    }
}

void drawTabs(HDC dc, LauncherView& view) {
    for (const Tab& tab : tabs) {
        const bool current = tab.page == view.page;
        const COLORREF colour = current || view.isHovered(tab.action) ? palette::TextBright : palette::TextMuted;
        drawText(dc, tab.text, tab.x, 26, tab.width, 30, Font::SmallFont, colour, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (current) fillRect(dc, tab.x + 16, 58, tab.width - 32, 2, palette::Accent);
        addClickable(view, {tab.x, 22, tab.x + tab.width, 62, tab.action, 0, 0},
                     {.role = AccessibleRole::PageTab, .name = tab.text, .actionName = L"Switch", .selected = current});
    }
}

void drawPageHeader(HDC dc, LauncherView& view, const std::wstring& title, const std::wstring& subtitle) {
    fillRect(dc, 40, 36, 32, 3, palette::Accent);
    drawLabel(dc, view, title, 38, 50, 500, 40, Font::HeadingFont, palette::TextBright, TextLeftEllipsis);
    drawLabel(dc, view, subtitle, 40, 90, 540, 24, Font::SmallFont, palette::TextMuted, TextLeftEllipsis);
    drawTabs(dc, view);
}

void drawControllerFocus(HDC dc, const LauncherView& view) {
    if (!view.controller.focusShown) return;
    const std::vector<PaintedElement>& elements = view.painted.all();
    const auto focused = std::find_if(elements.begin(), elements.end(), [](const auto& e) { return e.focused; });
    if (focused == elements.end()) return;
    // A unit of background between the element and the ring keeps the ring
    // apart from what is filled with the accent colour itself (the main
    // button, a slot waiting for its key).
    constexpr int gap = 1;
    constexpr int ring = 2;
    const int left = focused->left - gap - ring;
    const int top = focused->top - gap - ring;
    const int right = focused->right + gap;
    const int bottom = focused->bottom + gap;
    const int width = right + ring - left;
    const int height = bottom + ring - top;
    fillRect(dc, left, top, width, ring, palette::Accent);
    fillRect(dc, left, bottom, width, ring, palette::Accent);
    fillRect(dc, left, top, ring, height, palette::Accent);
    fillRect(dc, right, top, ring, height, palette::Accent);
}

void drawLabel(HDC dc, LauncherView& view, const std::wstring& text, int x, int y, int w, int h, Font font,
               COLORREF colour, UINT flags) {
    drawText(dc, text, x, y, w, h, font, colour, flags);
    addElement(view, {.name = text}, x, y, w, h);
}

void addElement(LauncherView& view, PaintedElement element, int x, int y, int w, int h) {
    element.left = x;
    element.top = y;
    element.right = x + w;
    element.bottom = y + h;
    view.painted.add(std::move(element));
}

void addClickable(LauncherView& view, const ClickZone& zone, PaintedElement element) {
    element.click = {zone.action, zone.index, zone.slot};
    addElement(view, std::move(element), zone.left, zone.top, zone.right - zone.left, zone.bottom - zone.top);
}

}  // namespace quellmark::launcher
