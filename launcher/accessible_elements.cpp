#include "launcher/accessible_elements.h"

#include <algorithm>

namespace quellmark::launcher {
namespace {

bool sameState(const AccessibleElement& a, const AccessibleElement& b) {
    return a.unavailable == b.unavailable && a.selected == b.selected && a.focused == b.focused &&
           a.pressed == b.pressed;
}

}  // namespace

LONG focusedChild(const std::vector<AccessibleElement>& elements) {
    const auto focused = std::find_if(elements.begin(), elements.end(), [](const auto& e) { return e.focused; });
    return focused == elements.end() ? CHILDID_SELF : static_cast<LONG>(focused - elements.begin()) + 1;
}

std::vector<AccessibleEvent> accessibleChanges(const std::vector<AccessibleElement>& before,
                                               const std::vector<AccessibleElement>& after) {
    std::vector<AccessibleEvent> events;
    const bool reordered = !std::equal(before.begin(), before.end(), after.begin(), after.end(),
                                       [](const auto& a, const auto& b) { return a.sameBox(b); });
    if (reordered) events.push_back({EVENT_OBJECT_REORDER, CHILDID_SELF});
    // An element is the same one when the same kind of thing sits in the
    // same box: the main button keeps its place while a progress bar comes
    // above it, and its new caption is a name change.
    for (size_t i = 0; i < after.size(); ++i) {
        const AccessibleElement& now = after[i];
        const auto was = std::find_if(before.begin(), before.end(), [&](const auto& e) { return e.sameBox(now); });
        if (was == before.end()) continue;
        const LONG child = static_cast<LONG>(i) + 1;
        if (was->name != now.name) events.push_back({EVENT_OBJECT_NAMECHANGE, child});
        if (was->value != now.value) events.push_back({EVENT_OBJECT_VALUECHANGE, child});
        if (!sameState(*was, now)) events.push_back({EVENT_OBJECT_STATECHANGE, child});
    }
    const LONG focus = focusedChild(after);
    const LONG oldFocus = focusedChild(before);
    const bool focusMoved = reordered ? focus != 0 && (oldFocus == 0 || !before[oldFocus - 1].sameBox(after[focus - 1]))
                                      : focus != oldFocus;
    if (focus != 0 && focusMoved) {
        events.push_back({EVENT_OBJECT_FOCUS, focus});
        events.push_back({EVENT_OBJECT_SELECTION, focus});
    }
    return events;
}

}  // namespace quellmark::launcher
