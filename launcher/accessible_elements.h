// What a screen reader is told the window shows. The window has no child
// controls, so while a page paints, every text, button, tab, row, slot and
// bar records an element here beside its click zone: its name (the text
// painted on it), role, state, value and rectangle, and the click its default
// action stands for. Like the zones, the list is rebuilt by every paint, so
// what is read out is what is drawn. Comparing two paints' lists gives the
// events that tell a reader what changed.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "launcher/click_zones.h"

namespace quellmark::launcher {

enum class AccessibleRole { StaticText, PageTab, PushButton, ListItem, ProgressBar };

struct AccessibleElement {
    AccessibleRole role = AccessibleRole::StaticText;
    std::wstring name = {};
    std::wstring value = {};
    // Logical units, like a ClickZone.
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    // The click the default action performs; action -1 when there is none
    // (a text, a disabled button).
    ZoneKey click = {};
    const wchar_t* actionName = nullptr;  // what a reader calls that action ("Press", "Switch", ...)
    bool unavailable = false;
    bool selected = false;
    bool focused = false;  // where the page's keys act (the selected row or slot)
    bool pressed = false;  // a slot waiting for its key
    // Its child id for readers, given when it is recorded (AccessibleElements::add).
    LONG id = 0;

    bool hasAction() const { return click.action >= 0; }
    bool sameBox(const AccessibleElement& other) const {
        return role == other.role && left == other.left && top == other.top && right == other.right &&
               bottom == other.bottom;
    }
};

// Every element has a child id that is its own for as long as it stays on
// screen: an element recorded in the same box as one of the last paint's
// (the same kind of thing in the same place) keeps that one's id, any other
// gets an id no element had before. A reader takes up an event after it was
// sent, when the page may have changed again: it then reads the element the
// event was about, or learns that it is gone, never another element that
// has taken its place in the list.
class AccessibleElements {
public:
    // Before a paint records the elements anew.
    void clear() {
        previous_ = std::move(elements_);
        elements_.clear();
    }
    void add(AccessibleElement element);
    const std::vector<AccessibleElement>& all() const { return elements_; }
    // The elements of the paint before this one.
    const std::vector<AccessibleElement>& previous() const { return previous_; }

private:
    std::vector<AccessibleElement> elements_;
    std::vector<AccessibleElement> previous_;
    LONG nextId_ = 1;  // 0 is CHILDID_SELF, the client itself
};

// A WinEvent about the window's client object; childId 0 is the client
// itself, any other an element's id.
struct AccessibleEvent {
    DWORD event = 0;
    LONG childId = 0;

    bool operator==(const AccessibleEvent&) const = default;
};

// The id of the focused element (the selected row or slot), or
// CHILDID_SELF when none is.
LONG focusedChild(const std::vector<AccessibleElement>& elements);

// The events that take a reader from one paint's elements to the next's:
// a reorder when elements came, went or moved; name, value and state
// changes of elements that stayed in place; focus and selection when the
// focused element changed.
std::vector<AccessibleEvent> accessibleChanges(const std::vector<AccessibleElement>& before,
                                               const std::vector<AccessibleElement>& after);

}  // namespace quellmark::launcher
