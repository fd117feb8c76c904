#include "launcher/click_zones.h"

#include <windows.h>

namespace quellmark::launcher {

std::optional<ClickZone> ClickZones::hitTest(int x, int y, int dpi) const {
    const int logicalX = MulDiv(x, 96, dpi);
    const int logicalY = MulDiv(y, 96, dpi);
    for (auto zone = zones_.rbegin(); zone != zones_.rend(); ++zone) {
        if (zone->left <= logicalX && logicalX < zone->right && zone->top <= logicalY && logicalY < zone->bottom) {
            return *zone;
        }
    }
    return std::nullopt;
}

}  // namespace quellmark::launcher
