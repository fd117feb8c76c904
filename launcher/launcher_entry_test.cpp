// Exit codes at the edges the platform rarely reaches: a command line it
// cannot split, and fonts it cannot create.
#include "launcher/launcher_entry.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <vector>

#include "launcher/launcher.h"
#include "launcher/launcher_exit_codes.h"
#include "launcher/screenshot.h"
#include "tests/support/test_folder.h"

namespace quellmark::launcher {
namespace {

// The platform's split always gives at least the program; nothing is what a failed split leaves.
TEST(LauncherEntryTest, ACommandLineThatCannotBeSplitEndsWith4) { EXPECT_EQ(runLauncher({}), ExitFailure); }

// The process's GDI objects used up, so the screenshot form cannot create its fonts.
TEST(LauncherEntryTest, ScreenshotWithoutFontsEndsWith4) {
    testing::TestFolder installation;
    Launcher launcher;
    launcher.model.folders = LauncherFolders{installation.path(), installation / L"game", {}};
    buildSettingsCatalogue(launcher.model.settings);
    std::vector<HBRUSH> held;
    for (HBRUSH brush; held.size() < 1000000 && (brush = CreateSolidBrush(RGB(1, 2, 3))) != nullptr;) held.push_back(brush);
    const bool exhausted = held.size() < 1000000;
    const int exitCode = runScreenshot(launcher, (installation / L"home.bmp").wstring(), L"home");
    for (HBRUSH brush : held) DeleteObject(brush);
    ASSERT_TRUE(exhausted) << "GDI objects without end";
    EXPECT_EQ(exitCode, ExitFailure);
    EXPECT_FALSE(std::filesystem::exists(installation / L"home.bmp"));
}

}  // namespace
}  // namespace quellmark::launcher
