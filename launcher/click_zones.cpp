#include "launcher/click_zones.h"

#include <windows.h>

namespace quellmark::launcher {
namespace {

std::vector<ClickZone>& zones() {
    static std::vector<ClickZone> list;
    return list;
}

}  // namespace

void clearZones() { zones().clear(); }

void addZone(const ClickZone& zone) { zones().push_back(zone); }

const std::vector<ClickZone>& clickZones() { return zones(); }

std::optional<ClickZone> hitTest(int x, int y) {
    const int logicalX = MulDiv(x, 96, currentDpi);
    const int logicalY = MulDiv(y, 96, currentDpi);
    for (auto zone = zones().rbegin(); zone != zones().rend(); ++zone) {
        if (zone->left <= logicalX && logicalX < zone->right && zone->top <= logicalY && logicalY < zone->bottom) {
            return *zone;
        }
    }
    return std::nullopt;
}

bool isHovered(int32_t action, int32_t index, int32_t slot) { return hoverZone == ZoneKey{action, index, slot}; }

}  // namespace quellmark::launcher
