#include "launcher/input_routing.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "launcher/page_test_support.h"

namespace quellmark::launcher {
namespace {

using enum ControllerInput;

using InputRoutingTest = PageTest;

TEST_F(InputRoutingTest, ControllerMovesTheFocusOverTheHomeButtons) {
    struct Case {
        std::vector<ControllerInput> inputs;
        ActionId focused;
    };
    const Case cases[] = {
        {{}, MainButton},
        {{Left, Right, Up}, MainButton},  // beside and above the main button there is nothing
        {{Down}, OpenSettings},
        {{Down, Down, Left}, OpenSettings},
        {{Down, Right, Right, Right, Right}, OpenLogs},
        {{Down, Right, Right, Left}, OpenControls},
        {{Down, Right, Up}, MainButton},
    };
    for (const Case& c : cases) {
        view.controller.homeFocusAction = MainButton;
        for (const ControllerInput input : c.inputs) routeControllerInput(launcher, input);
        EXPECT_EQ(view.controller.homeFocusAction, c.focused) << c.inputs.size();
        EXPECT_EQ(view.page, Page::Home);
    }
}

TEST_F(InputRoutingTest, ControllerButtonsAreThePagesKeysAndTabs) {
    // The shoulder buttons go round the three pages; B goes home; each puts the home focus back on the main button.
    view.controller.homeFocusAction = OpenLogs;
    routeControllerInput(launcher, NextPage);
    EXPECT_EQ(view.page, Page::Settings);
    EXPECT_EQ(view.controller.homeFocusAction, MainButton);
    routeControllerInput(launcher, NextPage);
    EXPECT_EQ(view.page, Page::Controls);
    routeControllerInput(launcher, NextPage);
    EXPECT_EQ(view.page, Page::Home);
    routeControllerInput(launcher, PreviousPage);
    EXPECT_EQ(view.page, Page::Controls);
    routeControllerInput(launcher, Back);
    EXPECT_EQ(view.page, Page::Home);

    // On the settings page the directions are the arrow keys and A is Enter.
    routeControllerInput(launcher, NextPage);
    routeControllerInput(launcher, Down);
    EXPECT_EQ(view.selectedSettingRow, 1);
    const Setting& windowSize = findSetting(model.settings, "window_width");
    routeControllerInput(launcher, Accept);
    EXPECT_EQ(windowSize.currentIndex, 1);
    routeControllerInput(launcher, Left);
    EXPECT_EQ(windowSize.currentIndex, 0);

    // On the controls page A starts a capture, which takes only B (as Escape).
    routeControllerInput(launcher, NextPage);
    routeControllerInput(launcher, Down);
    routeControllerInput(launcher, Right);
    routeControllerInput(launcher, Accept);
    EXPECT_TRUE(view.keyCapture.captureActive);
    for (const ControllerInput input : {Up, Left, Accept, NextPage, PreviousPage}) {
        routeControllerInput(launcher, input);
        EXPECT_TRUE(view.keyCapture.captureActive);
        EXPECT_EQ(view.page, Page::Controls);
        EXPECT_EQ(view.keyCapture.selectedBindingRow, 1);
        EXPECT_EQ(view.keyCapture.selectedBindingSlot, 1);
    }
    routeControllerInput(launcher, Back);
    EXPECT_FALSE(view.keyCapture.captureActive);
    EXPECT_EQ(view.page, Page::Controls);
}

TEST_F(InputRoutingTest, FocusRingOnlyAfterControllerInput) {
    // Without controller input every page paints as it always has: the same as a launcher that never had one.
    Launcher untouched;
    untouched.model.settings = model.settings;
    untouched.model.bindings = model.bindings;
    untouched.model.state = Ready;
    for (const Page page : {Page::Home, Page::Settings, Page::Controls}) {
        view.page = page;
        untouched.view.page = page;
        EXPECT_EQ(paint().bytes, paintCanvasPixels(untouched, 96).bytes) << static_cast<int>(page);
        EXPECT_EQ(focusedChild(view.painted.all()), focusedChild(untouched.view.painted.all()));
    }

    // After controller input a 2-unit ring in the accent colour lies a unit outside what A presses.
    view.page = Page::Home;
    routeControllerInput(launcher, Down);  // "Settings" at (40, 508, 205, 46)
    CanvasPixels canvas = paint();
    for (const auto& [x, y] : {std::pair{37, 530}, {38, 530}, {246, 530}, {247, 530}, {100, 505}, {100, 506},
                               {100, 555}, {100, 556}, {37, 505}, {247, 556}}) {
        EXPECT_EQ(canvas.at(x, y), palette::Accent) << x << "," << y;
    }
    for (const auto& [x, y] : {std::pair{36, 530}, {39, 530}, {245, 530}, {248, 530}, {100, 504}, {100, 507},
                               {100, 554}, {100, 557}}) {
        EXPECT_NE(canvas.at(x, y), palette::Accent) << x << "," << y;
    }
    EXPECT_EQ(canvas.at(41, 530), palette::Panel);
    EXPECT_EQ(canvas.at(38, 456), palette::Background);  // not around the main button
    // The focused button is the accessible focus.
    const LONG focus = focusedChild(view.painted.all());
    const auto& elements = view.painted.all();
    const auto focused = std::find_if(elements.begin(), elements.end(), [&](const auto& e) { return e.id == focus; });
    ASSERT_NE(focused, elements.end());
    EXPECT_EQ(focused->name, L"Settings");

    // The mouse hides it again.
    hideControllerFocus(launcher);
    EXPECT_EQ(paint().at(38, 530), palette::Background);
    EXPECT_EQ(focusedChild(view.painted.all()), CHILDID_SELF);
}

}  // namespace
}  // namespace quellmark::launcher
