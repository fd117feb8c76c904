// Shared by the page tests: each test gets a fresh Launcher on a temporary
// installation, and paints the canvas into memory the way the screenshot
// form does, so tests can look at pixels and zones without a window.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "launcher/actions.h"
#include "launcher/drawing.h"
#include "launcher/launcher.h"
#include "launcher/paint_window.h"
#include "launcher/settings/settings_catalogue.h"
#include "tests/support/test_folder.h"

namespace quellmark::launcher {

class PageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(createFonts());
        model.folders = LauncherFolders{installation.path(), installation / L"game", installation / L"user"};
        std::filesystem::create_directories(model.folders.game);
        buildSettingsCatalogue(model.settings);
        loadKeyBindings(model.bindings, model.folders.game);
        model.state = Ready;
    }

    CanvasPixels paint(int dpi = 96) {
        view.dpi = dpi;
        return paintCanvasPixels(launcher, dpi);
    }

    std::optional<ClickZone> zoneOf(int32_t action, int32_t index = 0, int32_t slot = 0) const {
        for (const ClickZone& zone : view.painted.zones()) {
            if (zone.action == action && zone.index == index && zone.slot == slot) return zone;
        }
        return std::nullopt;
    }

    // Runs the zone painted for this action as a completed click would.
    void click(int32_t action, int32_t index = 0, int32_t slot = 0) {
        paint();
        const std::optional<ClickZone> zone = zoneOf(action, index, slot);
        ASSERT_TRUE(zone) << "no zone for action " << action << " index " << index << " slot " << slot;
        dispatchAction(launcher, *zone);
    }

    quellmark::testing::TestFolder installation;
    Launcher launcher;
    LauncherModel& model = launcher.model;
    LauncherView& view = launcher.view;
};

}  // namespace quellmark::launcher
