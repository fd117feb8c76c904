#include "launcher/accessible_elements.h"

#include <algorithm>

#include "launcher/page_test_support.h"

namespace quellmark::launcher {
namespace {

class AccessibleElementsTest : public PageTest {
protected:
    // The elements of the home page painted in this state.
    std::vector<AccessibleElement> paintHome(LauncherState state, int32_t percent = 0) {
        model.state = state;
        model.progressPercent = percent;
        view.page = Page::Home;
        paint();
        return view.accessible.all();
    }
};

// What a reader is told cannot drift from what a click does: on every page
// and in every state, each zone is the box of one element whose default
// action is that click, and an element with an action has its zone.
TEST_F(AccessibleElementsTest, EveryZoneIsAnElementAndEveryActionAZone) {
    const auto check = [&](const char* what) {
        paint();
        const auto& zones = view.zones.all();
        const auto& elements = view.accessible.all();
        for (const ClickZone& zone : zones) {
            const auto found = std::find_if(elements.begin(), elements.end(), [&](const AccessibleElement& e) {
                return e.left == zone.left && e.top == zone.top && e.right == zone.right && e.bottom == zone.bottom &&
                       e.click == ZoneKey{zone.action, zone.index, zone.slot};
            });
            // The value areas of a settings row are clicked through the row's keys; the row itself is the element.
            if (zone.action == DecreaseValue || zone.action == IncreaseValue) continue;
            EXPECT_NE(found, elements.end()) << what << ": zone of action " << zone.action << " index " << zone.index;
        }
        for (const AccessibleElement& element : elements) {
            if (!element.hasAction()) continue;
            const bool zoned = std::any_of(zones.begin(), zones.end(), [&](const ClickZone& zone) {
                return element.click == ZoneKey{zone.action, zone.index, zone.slot};
            });
            EXPECT_TRUE(zoned) << what;
        }
    };
    for (const LauncherState state :
         {CheckingDisc, Ready, NeedsBuild, Building, BuildFailed, DiscProblem, GameRunning}) {
        model.state = state;
        check("home");
    }
    view.page = Page::Settings;
    for (int32_t section = 0; section < settingsSectionCount; ++section) {
        view.currentSection = section;
        check("settings");
    }
    view.page = Page::Controls;
    view.keyCapture.captureActive = true;
    check("controls");
}

TEST_F(AccessibleElementsTest, ADisabledMainButtonIsReadButHasNoAction) {
    model.state = Building;
    model.progressPercent = 37;
    model.buildStatusText = L"Compiling";
    paint();
    const auto& elements = view.accessible.all();
    const auto button = std::find_if(elements.begin(), elements.end(),
                                     [](const AccessibleElement& e) { return e.role == AccessibleRole::PushButton; });
    ASSERT_NE(button, elements.end());
    // The progress bar sits just before the button, under the status line.
    ASSERT_GE(button - elements.begin(), 2);
    EXPECT_EQ(button->name, L"BUILDING...  37%");
    EXPECT_TRUE(button->unavailable);
    EXPECT_FALSE(button->hasAction());
    EXPECT_EQ((button - 1)->role, AccessibleRole::ProgressBar);
    EXPECT_EQ((button - 1)->value, L"37%");
    EXPECT_EQ((button - 2)->name, L"Compiling...  37%");
}

TEST_F(AccessibleElementsTest, ChangesBetweenPaintsBecomeEvents) {
    const std::vector<AccessibleElement> needsBuild = paintHome(NeedsBuild);
    const std::vector<AccessibleElement> at20 = paintHome(Building, 20);
    const std::vector<AccessibleElement> at45 = paintHome(Building, 45);
    view.page = Page::Settings;
    paint();
    const std::vector<AccessibleElement> settingsFirstRow = view.accessible.all();
    view.selectedSettingRow = 1;
    paint();
    const std::vector<AccessibleElement> settingsSecondRow = view.accessible.all();

    // The events name elements by their ids; the table names them by their place in the list after the
    // change, counted from 1: there the status line is the 16th element, the bar the 17th, the button the 18th.
    constexpr LONG status = 16, bar = 17, button = 18;
    struct Case {
        const char* what;
        const std::vector<AccessibleElement>& before;
        const std::vector<AccessibleElement>& after;
        std::vector<AccessibleEvent> events;
    };
    const Case cases[] = {
        {"nothing changed", at45, at45, {}},
        {"the bar came: the button keeps its box",
         needsBuild,
         at20,
         {{EVENT_OBJECT_REORDER, CHILDID_SELF},
          {EVENT_OBJECT_NAMECHANGE, status},
          {EVENT_OBJECT_NAMECHANGE, button},
          {EVENT_OBJECT_STATECHANGE, button}}},
        {"the build moved on",
         at20,
         at45,
         {{EVENT_OBJECT_NAMECHANGE, status}, {EVENT_OBJECT_VALUECHANGE, bar}, {EVENT_OBJECT_NAMECHANGE, button}}},
        {"the settings page came, its first row focused",
         at45,
         settingsFirstRow,
         {{EVENT_OBJECT_REORDER, CHILDID_SELF},
          {EVENT_OBJECT_STATECHANGE, 3},
          {EVENT_OBJECT_STATECHANGE, 4},
          {EVENT_OBJECT_FOCUS, 11},
          {EVENT_OBJECT_SELECTION, 11}}},
        {"the selection moved down a row",
         settingsFirstRow,
         settingsSecondRow,
         {{EVENT_OBJECT_STATECHANGE, 11},
          {EVENT_OBJECT_STATECHANGE, 12},
          {EVENT_OBJECT_NAMECHANGE, 16},
          {EVENT_OBJECT_FOCUS, 12},
          {EVENT_OBJECT_SELECTION, 12}}},
    };
    for (const Case& c : cases) {
        std::vector<AccessibleEvent> expected = c.events;
        for (AccessibleEvent& event : expected) {
            if (event.childId != CHILDID_SELF) event.childId = c.after.at(static_cast<size_t>(event.childId) - 1).id;
        }
        const std::vector<AccessibleEvent> events = accessibleChanges(c.before, c.after);
        EXPECT_EQ(events.size(), expected.size()) << c.what;
        EXPECT_TRUE(events == expected) << c.what;
    }
}

// A reader takes up an event late, when the page may have changed again: the
// id it was given must still name that element, or nothing.
TEST_F(AccessibleElementsTest, AnElementKeepsItsIdWhileItStaysAndNoOtherEverTakesIt) {
    const auto role = [](const std::vector<AccessibleElement>& list, AccessibleRole wanted) {
        const auto found =
            std::find_if(list.begin(), list.end(), [&](const AccessibleElement& e) { return e.role == wanted; });
        return found == list.end() ? CHILDID_SELF : found->id;
    };
    const auto ids = [](const std::vector<AccessibleElement>& list) {
        std::vector<LONG> result;
        for (const AccessibleElement& e : list) result.push_back(e.id);
        return result;
    };
    const std::vector<AccessibleElement> needsBuild = paintHome(NeedsBuild);
    const std::vector<AccessibleElement> building = paintHome(Building, 20);
    const std::vector<AccessibleElement> ready = paintHome(Ready);
    view.page = Page::Settings;
    paint();
    const std::vector<AccessibleElement> homeAgain = paintHome(Ready);

    // The main button stays in its box through the build; the bar came and went.
    const LONG button = role(needsBuild, AccessibleRole::PushButton);
    const auto mainButton = [&](const std::vector<AccessibleElement>& list) {
        return std::find_if(list.begin(), list.end(), [&](const AccessibleElement& e) { return e.id == button; });
    };
    ASSERT_NE(mainButton(building), building.end());
    EXPECT_EQ(mainButton(building)->name, L"BUILDING...  20%");
    ASSERT_NE(mainButton(ready), ready.end());
    EXPECT_EQ(mainButton(ready)->name, L"PLAY QUELLMARK");
    const LONG bar = role(building, AccessibleRole::ProgressBar);
    ASSERT_NE(bar, CHILDID_SELF);
    EXPECT_EQ(role(ready, AccessibleRole::ProgressBar), CHILDID_SELF);
    // Each id names one element, and the bar's is nobody's before it came or after it went, not even when
    // the page comes back.
    for (const auto* list : {&needsBuild, &building, &ready, &homeAgain}) {
        std::vector<LONG> sorted = ids(*list);
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
        if (list != &building) {
            EXPECT_EQ(std::count(sorted.begin(), sorted.end(), bar), 0);
        }
    }
}

}  // namespace
}  // namespace quellmark::launcher
