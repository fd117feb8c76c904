// How the window shows the launcher: the page, the place on each page, the
// pointer, the controller focus and what the last paint drew. The pages
// paint from it and the model; the window and the actions change it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "launcher/click_zones.h"
#include "launcher/controller_mapping.h"
#include "launcher/game_controller.h"
#include "launcher/key_capture.h"
#include "launcher/painted_elements.h"

namespace quellmark::launcher {

enum class Page { Home, Settings, Controls };

// The game controller and what it shows. Its focus is where its A acts: on
// the home page one of the five buttons, on the other pages the selected row
// or slot, the same ones the keys act on. A ring shows it from the first
// controller input until the mouse is used; without a controller the pages
// look exactly as they always have.
struct ControllerView {
    std::unique_ptr<GameController> device;  // made with the window; null without one
    ControllerMapping mapping;
    bool readingOften = false;  // a controller is connected and may be read: the fast timer runs
    bool focusShown = false;
    int32_t homeFocusAction = 1;  // the ActionId of the focused home page button; MainButton at first
    // The pointer's last position: the system repeats a move at the same
    // place, which is no use of the mouse.
    LPARAM lastPointer = -1;
};

struct LauncherView {
    Page page = Page::Home;
    // The settings page's place, kept while other pages are shown, so the
    // page comes back as it was left.
    int32_t currentSection = 0;
    int32_t selectedSettingRow = 0;
    // The controls page's selected slot and capture flags.
    KeyCapture keyCapture;

    // Pointer state, and the DPI that maps the canvas to the window.
    ZoneKey hoverZone;
    int32_t pressedAction = -1;
    int32_t dpi = 96;
    // What the last paint drew: what is clickable, and what a screen reader is told.
    PaintedElements painted;
    ControllerView controller;

    // The zone under a point given in client pixels.
    std::optional<ClickZone> hitTest(int x, int y) const { return painted.hitTest(x, y, dpi); }
    // Whether the pointer is over the zone (action, index, slot).
    bool isHovered(int32_t action, int32_t index = 0, int32_t slot = 0) const {
        return hoverZone == ZoneKey{action, index, slot};
    }
    // Whether the controller focus shows on this home page button.
    bool hasControllerFocus(int32_t action) const {
        return page == Page::Home && controller.focusShown && controller.homeFocusAction == action;
    }
};

}  // namespace quellmark::launcher
