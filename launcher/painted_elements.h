// What the last paint drew, as one list. The window has no child controls,
// so while a page paints, every text, button, tab, row, slot and bar records
// an element here: its rectangle, what a screen reader is told of it (its
// name, the text painted on it; role, state, value) and the click it stands
// for. The mouse handlers look the pointer up in this list and a reader's
// default action is the same click, so what is read out, what is drawn and
// what a click does cannot drift apart. The list is rebuilt by every paint;
// comparing two paints' lists gives the events that tell a reader what
// changed.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "launcher/click_zones.h"

namespace quellmark::launcher {

enum class AccessibleRole { StaticText, PageTab, PushButton, ListItem, ProgressBar };

struct PaintedElement {
    AccessibleRole role = AccessibleRole::StaticText;
    std::wstring name = {};
    std::wstring value = {};
    // Logical units; left and top inclusive, right and bottom exclusive.
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    // The click the default action performs; action -1 when there is none
    // (a text, a disabled button).
    ZoneKey click = {};
    // Areas inside the element that a click reaches on their own (the value
    // arrows of a settings row); a reader hears what they show as the
    // element's value, and presses the element's own click.
    std::vector<ClickZone> parts = {};
    const wchar_t* actionName = nullptr;  // what a reader calls that action ("Press", "Switch", ...)
    bool unavailable = false;
    bool selected = false;
    bool focused = false;  // where the page's keys act (the selected row or slot)
    bool pressed = false;  // a slot waiting for its key
    // Its child id for readers, given when it is recorded (PaintedElements::add).
    LONG id = 0;

    bool hasAction() const { return click.action >= 0; }
    ClickZone zone() const { return {left, top, right, bottom, click.action, click.index, click.slot}; }
    bool sameBox(const PaintedElement& other) const {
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
class PaintedElements {
public:
    // Before a paint records the elements anew.
    void clear() {
        previous_ = std::move(elements_);
        elements_.clear();
    }
    void add(PaintedElement element);
    const std::vector<PaintedElement>& all() const { return elements_; }
    // The elements of the paint before this one.
    const std::vector<PaintedElement>& previous() const { return previous_; }
    // Everything clickable in the order it was painted: each element with an
    // action, followed by its parts.
    std::vector<ClickZone> zones() const;
    // The zone under a point given in client pixels of a window at dpi; later zones win.
    std::optional<ClickZone> hitTest(int x, int y, int dpi) const;

private:
    std::vector<PaintedElement> elements_;
    std::vector<PaintedElement> previous_;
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
LONG focusedChild(const std::vector<PaintedElement>& elements);

// The events that take a reader from one paint's elements to the next's:
// a reorder when elements came, went or moved; name, value and state
// changes of elements that stayed in place; focus and selection when the
// focused element changed.
std::vector<AccessibleEvent> accessibleChanges(const std::vector<PaintedElement>& before,
                                               const std::vector<PaintedElement>& after);

}  // namespace quellmark::launcher
