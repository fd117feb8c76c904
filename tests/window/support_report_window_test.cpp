// The "Logs folder" button leaves a support report in the logs folder while
// the home page shows a problem, and only then.
#include <gtest/gtest.h>

#include "common/locations.h"
#include "tests/window/window_test_support.h"

namespace quellmark::testing {
namespace {

namespace fs = std::filesystem;

// Clicks "Logs folder" and waits for the shell's window of the logs folder, then closes it.
bool openLogsFolder(const LauncherWindow& window) {
    window.click(815, 530);
    HWND shown = nullptr;
    if (!eventually([&] { return (shown = FindWindowW(nullptr, L"logs")) != nullptr; }, 20000)) return false;
    PostMessageW(shown, WM_CLOSE, 0, 0);
    return eventually([] { return FindWindowW(nullptr, L"logs") == nullptr; });
}

TEST(SupportReportWindowTest, LogsFolderHoldsAReportAfterAFailedBuild) {
    TestFolder folder;
    KitOptions options;
    options.builderExe = QUELLMARK_QUELLMARKBUILDER_EXE;
    options.control = {"gcc.exit_code=1"};
    writeInstallation(folder.path(), options);
    const fs::path report = userDataFolder() / L"logs" / L"support-report.txt";
    fs::remove(report);

    LauncherWindow window(folder.path());
    const auto mainButtonEnabled = [&](const WindowPixels& p) { return canvasPixel(window, p, 44, 428) == seen::Accent; };
    ASSERT_TRUE(window.waitFor(mainButtonEnabled, 60000));

    // Nothing is wrong yet: the folder opens without a report.
    ASSERT_TRUE(openLogsFolder(window));
    EXPECT_FALSE(fs::exists(report));

    window.click(480, 450);
    ASSERT_TRUE(window.waitFor(
        [&](const WindowPixels& p) { return mainButtonEnabled(p) && canvasPixel(window, p, 42, 383) == seen::WarningDot; },
        120000));
    ASSERT_TRUE(openLogsFolder(window));
    ASSERT_TRUE(fs::exists(report));
    const std::string text = readFileBytes(report);
    EXPECT_TRUE(text.starts_with("Quellmark Vantorel support report")) << text;
    EXPECT_NE(text.find("\nerror line: ERROR Compiling "), std::string::npos) << text;
    EXPECT_NE(text.find("\nfinding: the supported disc image\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nbuilt for this launcher: no, the game has to be built\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace quellmark::testing
