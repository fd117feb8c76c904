// launchGame and the game-exit watch in this process, against the stand-in
// game of a kit installation: the interactive start (no "--headless"), the
// return to Ready or NeedsBuild, the close that waited for the game, and a
// launch that cannot save the settings.
#include <gtest/gtest.h>

#include "common/files.h"
#include "common/text.h"
#include "launcher/game_launch.h"
#include "launcher/launcher.h"
#include "tests/support/kit.h"
#include "tests/support/test_folder.h"
#include "tests/support/traces.h"

namespace quellmark::launcher {
namespace {

namespace fs = std::filesystem;
using quellmark::testing::TestFolder;

class GameExitWatchTest : public ::testing::Test {
protected:
    GameExitWatchTest() {
        quellmark::testing::KitOptions options;
        options.prebuilt = true;
        kit = quellmark::testing::writeKit(folder / L"install", options);
        quellmark::testing::addControl(kit.root, "QuellmarkVantorel.exit_after_ms=100");
        model.folders = {kit.root, kit.root / L"game", folder / L"user"};
        buildSettingsCatalogue(model.settings);
        model.state = GameRunning;
    }
    ~GameExitWatchTest() override {
        if (model.gameProcess) TerminateProcess(model.gameProcess.get(), 0);
        if (model.window != nullptr) DestroyWindow(model.window);
    }
    void waitForGame() { ASSERT_EQ(WaitForSingleObject(model.gameProcess.get(), 20000), WAIT_OBJECT_0); }

    TestFolder folder;
    quellmark::testing::KitInfo kit;
    LauncherModel model;
};

TEST_F(GameExitWatchTest, ReturnsToReadyWhenTheGameEnds) {
    writeFileAtomic(model.folders.userData / L"logs" / L"game-last.log", "output of the last launch\n");
    ASSERT_TRUE(launchGame(model, false));
    ASSERT_TRUE(static_cast<bool>(model.gameProcess));
    watchGameExit(model);  // still running: nothing changes
    EXPECT_EQ(model.state, GameRunning);
    waitForGame();
    watchGameExit(model);
    EXPECT_FALSE(static_cast<bool>(model.gameProcess));
    EXPECT_EQ(model.state, Ready);

    const auto traces = quellmark::testing::readTraces(kit.root / L"game", "QuellmarkVantorel");
    ASSERT_EQ(traces.size(), 1u);
    // The interactive start: no "--headless" after the memory-card folder.
    ASSERT_EQ(traces[0].args.size(), 8u);
    EXPECT_EQ(traces[0].args.back(), pathToUtf8(model.folders.userData / L"saves"));
    EXPECT_FALSE(traces[0].envValue("SDL_AUDIODRIVER").has_value());
    const std::string log = readFileBytes(model.folders.userData / L"logs" / L"game-last.log");
    EXPECT_EQ(log.find("output of the last launch"), std::string::npos) << log;
    EXPECT_NE(log.find("started"), std::string::npos) << log;
}

TEST_F(GameExitWatchTest, AStaleBuildAsksForABuildAndAPendingCloseEndsTheWindow) {
    model.window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(model.window, nullptr);
    ASSERT_TRUE(launchGame(model, false));
    model.closeWhenGameExits = true;
    fs::remove(model.folders.game / L"build-stamp.json");
    waitForGame();
    watchGameExit(model);
    EXPECT_EQ(model.state, NeedsBuild);
    EXPECT_FALSE(IsWindow(model.window));
    model.window = nullptr;
}

TEST_F(GameExitWatchTest, NoStartWhenTheSettingsCannotBeSaved) {
    fs::create_directories(model.folders.game / L"settings.toml");
    EXPECT_FALSE(launchGame(model, false));
    EXPECT_FALSE(static_cast<bool>(model.gameProcess));
    fs::remove(model.folders.game / L"settings.toml");
    fs::remove(model.folders.game / L"QuellmarkVantorel.exe");
    EXPECT_FALSE(launchGame(model, false));
    EXPECT_TRUE(quellmark::testing::readTraces(kit.root / L"game", "QuellmarkVantorel").empty());
}

}  // namespace
}  // namespace quellmark::launcher
