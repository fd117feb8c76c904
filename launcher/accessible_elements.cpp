#include "launcher/accessible_elements.h"

#include <algorithm>

namespace quellmark::launcher {
namespace {

bool sameState(const AccessibleElement& a, const AccessibleElement& b) {
    return a.unavailable == b.unavailable && a.selected == b.selected && a.focused == b.focused &&
           a.pressed == b.pressed;
}

}  // namespace

void AccessibleElements::add(AccessibleElement element) {
    // The first of the last paint's elements in this box whose id this paint has not given yet.
    const auto kept = std::find_if(previous_.begin(), previous_.end(), [&](const AccessibleElement& was) {
        return was.sameBox(element) &&
               std::none_of(elements_.begin(), elements_.end(), [&](const auto& e) { return e.id == was.id; });
    });
    element.id = kept != previous_.end() ? kept->id : nextId_++;
    elements_.push_back(std::move(element));
}

LONG focusedChild(const std::vector<AccessibleElement>& elements) {
    const auto focused = std::find_if(elements.begin(), elements.end(), [](const auto& e) { return e.focused; });
    return focused == elements.end() ? CHILDID_SELF : focused->id;
}

std::vector<AccessibleEvent> accessibleChanges(const std::vector<AccessibleElement>& before,
                                               const std::vector<AccessibleElement>& after) {
    std::vector<AccessibleEvent> events;
    const bool reordered = !std::equal(before.begin(), before.end(), after.begin(), after.end(),
                                       [](const auto& a, const auto& b) { return a.id == b.id; });
    if (reordered) events.push_back({EVENT_OBJECT_REORDER, CHILDID_SELF});
    // An element that kept its id is the same one: the main button keeps its
    // place while a progress bar comes above it, and its new caption is a
    // name change.
    for (const AccessibleElement& now : after) {
        const auto was = std::find_if(before.begin(), before.end(), [&](const auto& e) { return e.id == now.id; });
        if (was == before.end()) continue;
        if (was->name != now.name) events.push_back({EVENT_OBJECT_NAMECHANGE, now.id});
        if (was->value != now.value) events.push_back({EVENT_OBJECT_VALUECHANGE, now.id});
        if (!sameState(*was, now)) events.push_back({EVENT_OBJECT_STATECHANGE, now.id});
    }
    const LONG focus = focusedChild(after);
    if (focus != CHILDID_SELF && focus != focusedChild(before)) {
        events.push_back({EVENT_OBJECT_FOCUS, focus});
        events.push_back({EVENT_OBJECT_SELECTION, focus});
    }
    return events;
}

}  // namespace quellmark::launcher
