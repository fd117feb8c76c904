#include "launcher/painted_elements.h"

#include <algorithm>

namespace quellmark::launcher {
namespace {

bool sameState(const PaintedElement& a, const PaintedElement& b) {
    return a.unavailable == b.unavailable && a.selected == b.selected && a.focused == b.focused &&
           a.pressed == b.pressed;
}

}  // namespace

void PaintedElements::add(PaintedElement element) {
    // The first of the last paint's elements in this box whose id this paint has not given yet.
    const auto kept = std::find_if(previous_.begin(), previous_.end(), [&](const PaintedElement& was) {
        return was.sameBox(element) &&
               std::none_of(elements_.begin(), elements_.end(), [&](const auto& e) { return e.id == was.id; });
    });
    element.id = kept != previous_.end() ? kept->id : nextId_++;
    elements_.push_back(std::move(element));
}

std::vector<ClickZone> PaintedElements::zones() const {
    std::vector<ClickZone> result;
    for (const PaintedElement& element : elements_) {
        if (element.hasAction()) result.push_back(element.zone());
        result.insert(result.end(), element.parts.begin(), element.parts.end());
    }
    return result;
}

std::optional<ClickZone> PaintedElements::hitTest(int x, int y, int dpi) const {
    const int logicalX = MulDiv(x, 96, dpi);
    const int logicalY = MulDiv(y, 96, dpi);
    const auto contains = [&](const ClickZone& zone) {
        return zone.left <= logicalX && logicalX < zone.right && zone.top <= logicalY && logicalY < zone.bottom;
    };
    // Backwards through the order of zones(): an element's parts before the element.
    for (auto element = elements_.rbegin(); element != elements_.rend(); ++element) {
        const auto part = std::find_if(element->parts.rbegin(), element->parts.rend(), contains);
        if (part != element->parts.rend()) return *part;
        if (element->hasAction() && contains(element->zone())) return element->zone();
    }
    return std::nullopt;
}

LONG focusedChild(const std::vector<PaintedElement>& elements) {
    const auto focused = std::find_if(elements.begin(), elements.end(), [](const auto& e) { return e.focused; });
    return focused == elements.end() ? CHILDID_SELF : focused->id;
}

std::vector<AccessibleEvent> accessibleChanges(const std::vector<PaintedElement>& before,
                                               const std::vector<PaintedElement>& after) {
    std::vector<AccessibleEvent> events;
    const bool reordered = !std::equal(before.begin(), before.end(), after.begin(), after.end(),
                                       [](const auto& a, const auto& b) { return a.id == b.id; });
    if (reordered) events.push_back({EVENT_OBJECT_REORDER, CHILDID_SELF});
    // An element that kept its id is the same one: the main button keeps its
    // place while a progress bar comes above it, and its new caption is a
    // name change.
    for (const PaintedElement& now : after) {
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
