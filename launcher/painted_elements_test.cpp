#include "launcher/painted_elements.h"

#include <algorithm>
#include <optional>

#include "launcher/page_test_support.h"

namespace quellmark::launcher {
namespace {

class PaintedElementsTest : public PageTest {
protected:
    // The elements of the home page painted in this state.
    std::vector<PaintedElement> paintHome(LauncherState state, int32_t percent = 0) {
        model.state = state;
        model.progressPercent = percent;
        view.page = Page::Home;
        paint();
        return view.painted.all();
    }
};

// What a reader is told cannot drift from what a click does: on every page
// and in every state, a click in the middle of an element with an action
// runs that action, and the parts that a click reaches on their own lie
// inside their element and win a click over it.
TEST_F(PaintedElementsTest, AClickOnAnElementIsItsDefaultAction) {
    const auto clickedAt = [&](const ClickZone& box) -> ZoneKey {
        const std::optional<ClickZone> hit = view.hitTest((box.left + box.right) / 2, (box.top + box.bottom) / 2);
        if (!hit) return {};
        return {hit->action, hit->index, hit->slot};
    };
    const auto check = [&](const char* what) {
        paint();
        for (const PaintedElement& element : view.painted.all()) {
            for (const ClickZone& part : element.parts) {
                EXPECT_TRUE(element.left <= part.left && part.right <= element.right && element.top <= part.top &&
                            part.bottom <= element.bottom)
                    << what << ": part of action " << part.action << " index " << part.index;
                EXPECT_EQ(clickedAt(part), (ZoneKey{part.action, part.index, part.slot})) << what;
            }
            if (!element.hasAction()) continue;
            EXPECT_EQ(clickedAt(element.zone()), element.click)
                << what << ": element of action " << element.click.action << " index " << element.click.index;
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

TEST_F(PaintedElementsTest, ADisabledMainButtonIsReadButHasNoAction) {
    model.state = Building;
    model.progressPercent = 37;
    model.buildStatusText = L"Compiling";
    paint();
    const auto& elements = view.painted.all();
    const auto button = std::find_if(elements.begin(), elements.end(),
                                     [](const PaintedElement& e) { return e.role == AccessibleRole::PushButton; });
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

TEST_F(PaintedElementsTest, ChangesBetweenPaintsBecomeEvents) {
    const std::vector<PaintedElement> needsBuild = paintHome(NeedsBuild);
    const std::vector<PaintedElement> at20 = paintHome(Building, 20);
    const std::vector<PaintedElement> at45 = paintHome(Building, 45);
    view.page = Page::Settings;
    paint();
    const std::vector<PaintedElement> settingsFirstRow = view.painted.all();
    view.selectedSettingRow = 1;
    paint();
    const std::vector<PaintedElement> settingsSecondRow = view.painted.all();

    // The events name elements by their ids; the table names them by their place in the list after the
    // change, counted from 1: there the status line is the 16th element, the bar the 17th, the button the 18th.
    constexpr LONG status = 16, bar = 17, button = 18;
    struct Case {
        const char* what;
        const std::vector<PaintedElement>& before;
        const std::vector<PaintedElement>& after;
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
TEST_F(PaintedElementsTest, AnElementKeepsItsIdWhileItStaysAndNoOtherEverTakesIt) {
    const auto role = [](const std::vector<PaintedElement>& list, AccessibleRole wanted) {
        const auto found =
            std::find_if(list.begin(), list.end(), [&](const PaintedElement& e) { return e.role == wanted; });
        return found == list.end() ? CHILDID_SELF : found->id;
    };
    const auto ids = [](const std::vector<PaintedElement>& list) {
        std::vector<LONG> result;
        for (const PaintedElement& e : list) result.push_back(e.id);
        return result;
    };
    const std::vector<PaintedElement> needsBuild = paintHome(NeedsBuild);
    const std::vector<PaintedElement> building = paintHome(Building, 20);
    const std::vector<PaintedElement> ready = paintHome(Ready);
    view.page = Page::Settings;
    paint();
    const std::vector<PaintedElement> homeAgain = paintHome(Ready);

    // The main button stays in its box through the build; the bar came and went.
    const LONG button = role(needsBuild, AccessibleRole::PushButton);
    const auto mainButton = [&](const std::vector<PaintedElement>& list) {
        return std::find_if(list.begin(), list.end(), [&](const PaintedElement& e) { return e.id == button; });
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
