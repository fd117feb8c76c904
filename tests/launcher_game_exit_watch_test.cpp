// launchGame and the game-exit watch in this process, against the stand-in
// game of a kit installation: the interactive start (no "--headless"), the
// return to Ready or NeedsBuild, the close that waited for the game, and a
// launch that cannot save the settings.
#include <gtest/gtest.h>

#include "common/files.h"
#include "common/text.h"
#include "launcher/build_check.h"
#include "launcher/game_launch.h"
#include "launcher/home_page.h"
#include "launcher/launcher.h"
#include "launcher/settings/settings_files.h"
#include "tests/support/kit.h"
#include "tests/support/scanner_beside.h"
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

// The stamp says the game is built, but its program is gone: what an
// antivirus's quarantine leaves. The start says so, and the page it leaves
// behind says so too and offers the build the message asks for, as a
// start-up without the program would.
TEST_F(GameExitWatchTest, AGameProgramTakenBehindTheStampsBackIsNamed) {
    const fs::path program = model.folders.game / L"QuellmarkVantorel.exe";
    fs::remove(program);
    model.state = Ready;
    const GameStart start = launchGame(model, false);
    EXPECT_FALSE(start);
    EXPECT_EQ(wideToUtf8(start.refusal),
              pathToUtf8(program) +
                  " was removed: antivirus or other security software on this PC probably took it (a program built "
                  "on this PC is new to it). Allow the Quellmark Vantorel installation folder in that software, then "
                  "build the game again.");
    EXPECT_EQ(model.state, NeedsBuild);
    EXPECT_EQ(statusLineText(model.state, 0, L"", model.buildErrorText, model.rebuildReason),
              L"Security software probably removed QuellmarkVantorel.exe: allow the installation folder in it, then "
              L"build again.");
    EXPECT_EQ(mainButtonCaption(model.state, 0), L"BUILD THE GAME");
    EXPECT_TRUE(mainButtonEnabled(model.state));
    // Without a stamp of this version it is a first build, as ever.
    fs::remove(model.folders.game / L"build-stamp.json");
    settleBuiltState(model);
    EXPECT_EQ(statusLineText(model.state, 0, L"", model.buildErrorText, model.rebuildReason),
              L"Disc verified. The game has to be built on this PC once (about a minute).");
}

// Every settings change is saved at once; beside a scanner that looks at
// each new file for a while, quick saves one after the other still land.
TEST_F(GameExitWatchTest, SettingsSavesLandBesideAScanner) {
    quellmark::testing::ScannerBeside scanner(QUELLMARK_SCANNER_HELPER_EXE, L"hold", model.folders.game, 150);
    for (int i = 0; i < 10; ++i) {
        EXPECT_NO_THROW(saveAllSettings(model.settings, model.folders.game)) << i;
    }
    EXPECT_FALSE(fs::exists(model.folders.game / L"settings.toml.tmp"));
}

}  // namespace
}  // namespace quellmark::launcher
