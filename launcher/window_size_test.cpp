// The window's size as a function of the system DPI it is first sized for
// and the DPI of the monitor it opens on.
#include "launcher/window_size.h"

#include <gtest/gtest.h>

namespace quellmark::launcher {
namespace {

TEST(WindowSizeTest, TheClientAreaShowsTheCanvasAtTheDpi) {
    const struct {
        int dpi;
        ClientSize client;
    } cases[] = {
        {96, {960, 640}}, {120, {1200, 800}}, {144, {1440, 960}}, {192, {1920, 1280}},
        // 104 %: MulDiv rounds 665.6 up, as the hit-test's own mapping does.
        {100, {1000, 667}},
    };
    for (const auto& c : cases) EXPECT_EQ(canvasClientSize(c.dpi), c.client) << c.dpi;
}

TEST(WindowSizeTest, TheWindowIsSizedAgainForTheMonitorItOpensOn) {
    const struct {
        int systemDpi;
        int windowDpi;
        std::optional<int> resizeFor;
    } cases[] = {
        {96, 96, std::nullopt},
        {144, 144, std::nullopt},
        // A laptop at 150 % signed in, the window opens on a screen at 100 %: without
        // the second sizing its client area would be 1440 x 960 for a 960 x 640 canvas.
        {144, 96, 96},
        // The other way round: 960 x 640 would show two thirds of a 1440 x 960 canvas.
        {96, 144, 144},
        // The scale changed to 175 % without signing out.
        {120, 168, 168},
        // A failed query (0) or a value no monitor has: the first size stands.
        {144, 0, std::nullopt},
        {96, 47, std::nullopt},
        {96, 961, std::nullopt},
        {96, 960, 960},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dpiToResizeFor(c.systemDpi, c.windowDpi), c.resizeFor) << c.systemDpi << " " << c.windowDpi;
    }
}

}  // namespace
}  // namespace quellmark::launcher
