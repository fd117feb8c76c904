// launchGame and the game-exit watch in this process, against the stand-in
// game of a kit installation: the interactive start (no "--headless"), the
// return to Ready or NeedsBuild, the close that waited for the game, and a
// launch that cannot save the settings.
#include <gtest/gtest.h>

#include "common/files.h"
#include "common/text.h"
#include "launcher/game_launch.h"
#include "launcher/launcher_state.h"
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
        folders = {kit.root, kit.root / L"game", folder / L"user"};
        settingsCatalogue.clear();
        buildSettingsCatalogue(settingsCatalogue);
        launcherState = GameRunning;
        closeWhenGameExits = false;
        mainWindow = nullptr;
    }
    ~GameExitWatchTest() override {
        if (gameProcess) TerminateProcess(gameProcess.get(), 0);
        gameProcess.reset();
        if (mainWindow != nullptr) DestroyWindow(mainWindow);
        mainWindow = nullptr;
    }
    void waitForGame() { ASSERT_EQ(WaitForSingleObject(gameProcess.get(), 20000), WAIT_OBJECT_0); }

    TestFolder folder;
    quellmark::testing::KitInfo kit;
};

TEST_F(GameExitWatchTest, ReturnsToReadyWhenTheGameEnds) {
    writeFileAtomic(folders.userData / L"logs" / L"game-last.log", "output of the last launch\n");
    ASSERT_TRUE(launchGame(false));
    ASSERT_TRUE(static_cast<bool>(gameProcess));
    watchGameExit();  // still running: nothing changes
    EXPECT_EQ(launcherState, GameRunning);
    waitForGame();
    watchGameExit();
    EXPECT_FALSE(static_cast<bool>(gameProcess));
    EXPECT_EQ(launcherState, Ready);

    const auto traces = quellmark::testing::readTraces(kit.root / L"game", "QuellmarkVantorel");
    ASSERT_EQ(traces.size(), 1u);
    // The interactive start: no "--headless" after the memory-card folder.
    ASSERT_EQ(traces[0].args.size(), 8u);
    EXPECT_EQ(traces[0].args.back(), pathToUtf8(folders.userData / L"saves"));
    EXPECT_FALSE(traces[0].envValue("SDL_AUDIODRIVER").has_value());
    const std::string log = readFileBytes(folders.userData / L"logs" / L"game-last.log");
    EXPECT_EQ(log.find("output of the last launch"), std::string::npos) << log;
    EXPECT_NE(log.find("started"), std::string::npos) << log;
}

TEST_F(GameExitWatchTest, AStaleBuildAsksForABuildAndAPendingCloseEndsTheWindow) {
    mainWindow = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(mainWindow, nullptr);
    ASSERT_TRUE(launchGame(false));
    closeWhenGameExits = true;
    fs::remove(folders.game / L"build-stamp.json");
    waitForGame();
    watchGameExit();
    EXPECT_EQ(launcherState, NeedsBuild);
    EXPECT_FALSE(IsWindow(mainWindow));
    mainWindow = nullptr;
}

TEST_F(GameExitWatchTest, NoStartWhenTheSettingsCannotBeSaved) {
    fs::create_directories(folders.game / L"settings.toml");
    EXPECT_FALSE(launchGame(false));
    EXPECT_FALSE(static_cast<bool>(gameProcess));
    fs::remove(folders.game / L"settings.toml");
    fs::remove(folders.game / L"QuellmarkVantorel.exe");
    EXPECT_FALSE(launchGame(false));
    EXPECT_TRUE(quellmark::testing::readTraces(kit.root / L"game", "QuellmarkVantorel").empty());
}

}  // namespace
}  // namespace quellmark::launcher
