#include "launcher/settings/controls_page.h"

#include <string>

#include "launcher/action_ids.h"
#include "launcher/drawing.h"
#include "launcher/settings/key_names.h"
#include "launcher/widgets.h"

namespace quellmark::launcher {
namespace {

struct Column {
    const wchar_t* heading;
    int x;
    int width;
};

// The last two are the primary and alternate slots.
constexpr Column columns[] = {
    {L"ACTION", 54, 220}, {L"CONSOLE", 290, 120}, {L"PRIMARY", 420, 240}, {L"ALTERNATE", 670, 240}};

void paintSlot(HDC dc, LauncherView& view, const KeyBindings& bindings, int32_t row, int32_t slot, int m) {
    const KeyCapture& keyCapture = view.keyCapture;
    const int h = 250 * slot;
    const bool selected = row == keyCapture.selectedBindingRow && slot == keyCapture.selectedBindingSlot;
    const bool capturing = selected && keyCapture.captureActive;
    if (capturing) {
        fillRect(dc, 416 + h, m - 25, 240, 24, palette::Accent);
    } else if (selected) {
        fillRect(dc, 416 + h, m - 25, 240, 24, palette::PanelHover);
        fillRect(dc, 416 + h, m - 25, 3, 24, palette::Accent);
    } else if (view.isHovered(BeginCapture, row, slot)) {
        fillRect(dc, 416 + h, m - 25, 240, 24, palette::PanelHover);
    }
    std::wstring text = L"Press a key or button...";
    COLORREF colour = palette::Background;
    if (!capturing) {
        const std::string& name = bindings.slots[static_cast<size_t>(row)][static_cast<size_t>(slot)];
        text = keyDisplayName(name);
        colour = name == "None" ? palette::TextDim : palette::TextBright;
    }
    drawText(dc, text, 428 + h, m - 26, 224, 26, Font::BodyFont, colour, TextLeftEllipsis);
    // Read as the action and the column, with what the slot shows as its
    // value; a reader says "None" where an unbound slot shows a dash.
    const std::wstring value = !capturing && text == keyDisplayName("None") ? L"None" : text;
    addClickable(view, {416 + h, m - 26, 656 + h, m, BeginCapture, row, slot},
                 {.role = AccessibleRole::ListItem,
                  .name = std::wstring(keyActions[static_cast<size_t>(row)].label) + L", " + columns[2 + slot].heading,
                  .value = value, .actionName = L"Change", .selected = selected, .focused = selected,
                  .pressed = capturing});
}

}  // namespace

void paintControlsPage(HDC dc, LauncherView& view, const KeyBindings& bindings) {
    drawPageHeader(dc, view, L"Controls",
                   L"Click a slot, then press a key or mouse button. Delete clears a slot, Esc cancels.");
    for (const Column& column : columns) {
        drawLabel(dc, view, column.heading, column.x, 116, column.width, 20, Font::FootnoteFont, palette::TextDim,
                  TextLeftEllipsis);
    }
    for (int32_t r = 0; r < keyActionCount; ++r) {
        const int m = 164 + 28 * r;
        if (r % 2 == 0) fillRect(dc, 40, m - 26, 880, 26, palette::RowStripe);
        const KeyAction& action = keyActions[static_cast<size_t>(r)];
        drawLabel(dc, view, action.label, 54, m - 26, 230, 26, Font::BodyFont, palette::TextBright, TextLeftEllipsis);
        drawLabel(dc, view, action.consoleButton, 290, m - 26, 120, 26, Font::SmallFont, palette::TextMuted,
                  TextLeftEllipsis);
        for (int32_t s = 0; s < 2; ++s) paintSlot(dc, view, bindings, r, s, m);
    }
    drawLabel(dc, view,
              L"Mouse look and mouse-wheel weapon selection are switched in Settings > Controls.   F7 savestates  /  "
              L"Tab fast-forward  /  Alt+Enter fullscreen  /  F6 scanlines  /  F10 FPS  /  Keypad +/- volume",
              40, 534, 880, 36, Font::FootnoteFont, palette::TextMuted, TextWrap);
    drawButton(dc, view, 40, 578, 190, 40, L"Back", BackToHome, false, true);
    drawButton(dc, view, 690, 578, 230, 40, L"Restore default layout", RestoreDefaultBindings, false, true);
}

}  // namespace quellmark::launcher
