#include "launcher/settings/controls_page.h"

#include <algorithm>

#include "launcher/actions.h"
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

void paintSlot(HDC dc, Launcher& launcher, int32_t row, int32_t slot, int m) {
    LauncherView& view = launcher.view;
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
        const std::string& name = launcher.model.bindings.slots[static_cast<size_t>(row)][static_cast<size_t>(slot)];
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

// Keys while a capture waits: Escape cancels, Backspace and Delete unbind,
// every other named key is bound. A key without a name keeps the capture waiting.
void handleCaptureKey(Launcher& launcher, WPARAM virtualKey, LPARAM keyData) {
    if (virtualKey == VK_ESCAPE) {
        launcher.view.keyCapture.captureActive = false;
        repaint(launcher.model);
        return;
    }
    if (virtualKey == VK_BACK || virtualKey == VK_DELETE) {
        finishCapture(launcher, "None");
        return;
    }
    const auto scanCode = static_cast<uint32_t>((keyData >> 16) & 0xFF);
    const bool extended = ((keyData >> 24) & 1) != 0;
    const std::string name = keyNameForScanCode(scanCode, extended);
    if (!name.empty()) finishCapture(launcher, name);
}

}  // namespace

void paintControlsPage(HDC dc, Launcher& launcher) {
    LauncherView& view = launcher.view;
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
        for (int32_t s = 0; s < 2; ++s) paintSlot(dc, launcher, r, s, m);
    }
    drawLabel(dc, view,
              L"Mouse look and mouse-wheel weapon selection are switched in Settings > Controls.   F7 savestates  /  "
              L"Tab fast-forward  /  Alt+Enter fullscreen  /  F6 scanlines  /  F10 FPS  /  Keypad +/- volume",
              40, 534, 880, 36, Font::FootnoteFont, palette::TextMuted, TextWrap);
    drawButton(dc, view, 40, 578, 190, 40, L"Back", BackToHome, false, true);
    drawButton(dc, view, 690, 578, 230, 40, L"Restore default layout", RestoreDefaultBindings, false, true);
}

bool handleControlsKey(Launcher& launcher, WPARAM virtualKey, LPARAM keyData) {
    KeyCapture& keyCapture = launcher.view.keyCapture;
    if (keyCapture.captureActive) {
        handleCaptureKey(launcher, virtualKey, keyData);
        return true;
    }
    int32_t& row = keyCapture.selectedBindingRow;
    switch (virtualKey) {
    case VK_ESCAPE: launcher.view.page = Page::Home; break;
    case VK_BACK:
    case VK_DELETE: clearSelectedBinding(launcher); break;
    case VK_RETURN:
    case VK_SPACE:
        keyCapture.captureActive = true;
        keyCapture.captureArmed = true;
        break;
    case VK_LEFT: keyCapture.selectedBindingSlot = 0; break;
    case VK_RIGHT: keyCapture.selectedBindingSlot = 1; break;
    case VK_UP: row = std::max(row - 1, 0); break;
    case VK_DOWN: row = std::min(row + 1, keyActionCount - 1); break;
    default: return false;
    }
    repaint(launcher.model);
    return true;
}

}  // namespace quellmark::launcher
