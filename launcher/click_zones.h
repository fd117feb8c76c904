// A click's target: a rectangle a page painted, and the action a click on
// it runs. Every button, tab, row or slot records one with the element it
// paints (painted_elements.h), where the mouse handlers look the pointer up.
#pragma once

#include <cstdint>

namespace quellmark::launcher {

// Logical units; left and top inclusive, right and bottom exclusive.
struct ClickZone {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t action = 0;  // an ActionId
    int32_t index = 0;   // a section, row or category; 0 for plain buttons
    int32_t slot = 0;    // a binding slot; 0 elsewhere
};

// (action, index, slot) of a zone, or all -1 for none.
struct ZoneKey {
    int32_t action = -1;
    int32_t index = -1;
    int32_t slot = -1;

    bool operator==(const ZoneKey&) const = default;
};

}  // namespace quellmark::launcher
