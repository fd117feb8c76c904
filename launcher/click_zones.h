// How painted things become clickable: while a page paints, every button,
// tab, row or slot registers its rectangle with an action, and the mouse
// handlers look the pointer up in that list. The list is rebuilt by every
// paint, so it always matches what is on screen.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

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

class ClickZones {
public:
    void clear() { zones_.clear(); }
    void add(const ClickZone& zone) { zones_.push_back(zone); }
    const std::vector<ClickZone>& all() const { return zones_; }

    // The zone under a point given in client pixels of a window at dpi; later zones win.
    std::optional<ClickZone> hitTest(int x, int y, int dpi) const;

private:
    std::vector<ClickZone> zones_;
};

}  // namespace quellmark::launcher
