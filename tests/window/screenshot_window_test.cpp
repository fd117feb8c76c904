// The "--screenshot" form paints a page into a 1440 x 960 bitmap at 144 DPI.
#include <gtest/gtest.h>

#include "tests/window/window_test_support.h"

namespace quellmark::testing {
namespace {

struct Bitmap {
    std::string bytes;

    uint32_t field(size_t at) const {
        uint32_t value = 0;
        for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
        return value;
    }
    // A canvas point at 144 DPI.
    COLORREF at(int x, int y) const {
        const size_t offset = 54 + (static_cast<size_t>(y * 3 / 2) * 1440 + static_cast<size_t>(x * 3 / 2)) * 4;
        return RGB(static_cast<uint8_t>(bytes[offset + 2]), static_cast<uint8_t>(bytes[offset + 1]),
                   static_cast<uint8_t>(bytes[offset]));
    }
};

class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeInstallation(folder.path());
        installDefaultBindings(folder.path());
    }
    DWORD screenshot(const std::wstring& file, const std::wstring& page) {
        LauncherWindow launcher(folder.path(), L"--screenshot \"" + file + L"\" " + page, false);
        return launcher.waitForExit(30000);
    }
    Bitmap take(const std::wstring& page) {
        const std::filesystem::path file = folder / (L"shot-" + page + L".bmp");
        EXPECT_EQ(screenshot(file.wstring(), page), 0u);
        return Bitmap{readFileBytes(file)};
    }
    TestFolder folder;
};

TEST_F(ScreenshotTest, WritesATopDown32BitBitmapOfTheCanvas) {
    const Bitmap home = take(L"home");
    ASSERT_EQ(home.bytes.size(), 54u + 1440u * 960u * 4u);
    EXPECT_EQ(home.bytes.substr(0, 2), "BM");
    EXPECT_EQ(home.field(2), 54u + 1440u * 960u * 4u);
    EXPECT_EQ(home.field(10), 54u);
    EXPECT_EQ(home.field(14), 40u);
    EXPECT_EQ(home.field(18), 1440u);
    EXPECT_EQ(static_cast<int32_t>(home.field(22)), -960);
    EXPECT_EQ(home.field(26), 1u | (32u << 16));
    EXPECT_EQ(home.field(30), 0u);
}

TEST_F(ScreenshotTest, HomePageShowsTheReadyState) {
    const Bitmap home = take(L"anything");
    EXPECT_EQ(home.at(2, 2), seen::Background);
    EXPECT_EQ(home.at(50, 37), seen::Accent);          // header bar
    EXPECT_EQ(home.at(48, 430), seen::Accent);         // enabled main button
    EXPECT_EQ(home.at(42, 383), seen::Accent);         // status dot of a normal state
    EXPECT_EQ(home.at(100, 405), seen::Background);    // no progress bar when Ready
    EXPECT_EQ(home.at(50, 280), seen::Panel);          // feature band
    EXPECT_EQ(home.at(48, 512), seen::Panel);          // "Settings" button, not hovered
    EXPECT_EQ(home.at(630, 59), seen::Accent);         // HOME tab underline
    EXPECT_EQ(home.at(700, 59), seen::Background);     // SETTINGS tab has none
    EXPECT_EQ(home.at(770, 157), seen::Accent);        // innermost title-art frame, top edge
}

TEST_F(ScreenshotTest, SettingsPageShowsGraphicsWithTheSecondRowSelected) {
    const Bitmap settings = take(L"settings");
    EXPECT_EQ(settings.at(42, 200), seen::Accent);       // GRAPHICS tab marker (y 186 to 226)
    EXPECT_EQ(settings.at(200, 190), seen::Panel);       // GRAPHICS tab fill
    EXPECT_EQ(settings.at(42, 150), seen::Background);   // DISPLAY is not selected
    EXPECT_EQ(settings.at(251, 180), seen::Accent);      // row 1 selected (176 to 210)
    EXPECT_EQ(settings.at(640, 178), seen::PanelHover);
    EXPECT_EQ(settings.at(640, 142), seen::Background);  // row 0 not selected
    EXPECT_EQ(settings.at(880, 224), seen::Accent);      // row 2, terrain blending, switched on
    EXPECT_EQ(settings.at(720, 59), seen::Accent);       // SETTINGS tab underline
}

TEST_F(ScreenshotTest, ControlsPageSelectsThePrimarySlotOfTheSeventhRow) {
    const Bitmap controls = take(L"controls");
    const int m = 164 + 28 * 6;
    EXPECT_EQ(controls.at(417, m - 12), seen::Accent);       // selection bar
    EXPECT_EQ(controls.at(650, m - 24), seen::PanelHover);   // selected box
    EXPECT_EQ(controls.at(650, m - 24 - 28), seen::Background);  // row 5, not striped, not selected
    EXPECT_EQ(controls.at(45, m - 20), RGB(16, 22, 30));     // row 6 is striped
    EXPECT_EQ(controls.at(840, 59), seen::Accent);           // CONTROLS tab underline
}

TEST_F(ScreenshotTest, UnwritableFileFails) {
    // A file where the folder should be.
    writeFileAtomic(folder / L"taken", "x");
    EXPECT_EQ(screenshot((folder / L"taken" / L"shot.bmp").wstring(), L"home"), 2u);
    // A missing folder is not created for the picture.
    EXPECT_EQ(screenshot((folder / L"no" / L"such" / L"shot.bmp").wstring(), L"home"), 2u);
    EXPECT_FALSE(std::filesystem::exists(folder / L"no"));
}

}  // namespace
}  // namespace quellmark::testing
