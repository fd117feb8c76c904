// Shared by the page tests: puts the launcher's window-thread state back to
// its start values around each test and paints the canvas into memory, the
// way the screenshot form does, so tests can look at pixels and zones
// without a window.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "launcher/actions.h"
#include "launcher/click_zones.h"
#include "launcher/drawing.h"
#include "launcher/launcher_state.h"
#include "launcher/paint_window.h"
#include "launcher/settings/controls_page.h"
#include "launcher/settings/settings_page.h"
#include "tests/support/test_folder.h"

namespace quellmark::launcher {

class PageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(createFonts());
        folders = LauncherFolders{installation.path(), installation / L"game", installation / L"user"};
        std::filesystem::create_directories(folders.game);
        settingsCatalogue.clear();
        buildSettingsCatalogue(settingsCatalogue);
        loadKeyBindings(keyBindings, folders.game);
        launcherState = Ready;
        progressPercent = 0;
        buildStatusText.clear();
        buildErrorText.clear();
        currentPage = 0;
        currentSection = 0;
        selectedSettingRow = 0;
        keyCapture = KeyCapture{};
        hoverZone = ZoneKey{};
        pressedAction = -1;
        currentDpi = 96;
    }

    CanvasPixels paint(int dpi = 96) {
        currentDpi = dpi;
        return paintCanvasPixels(dpi);
    }

    std::optional<ClickZone> zoneOf(int32_t action, int32_t index = 0, int32_t slot = 0) const {
        for (const ClickZone& zone : clickZones()) {
            if (zone.action == action && zone.index == index && zone.slot == slot) return zone;
        }
        return std::nullopt;
    }

    // Runs the zone painted for this action as a completed click would.
    void click(int32_t action, int32_t index = 0, int32_t slot = 0) {
        paint();
        const std::optional<ClickZone> zone = zoneOf(action, index, slot);
        ASSERT_TRUE(zone) << "no zone for action " << action << " index " << index << " slot " << slot;
        dispatchAction(*zone);
    }

    quellmark::testing::TestFolder installation;
};

}  // namespace quellmark::launcher
