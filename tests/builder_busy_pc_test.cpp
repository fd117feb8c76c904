// Builds on a PC as players have it: beside a program that holds every new
// file for a while (a virus scanner, the search indexer, a sync tool), one
// that takes every new program (a quarantine), a leftover that another
// program keeps open, and the game itself running. The build waits for the
// first, names the cause of the others, and never leaves a stamp for a game
// that is not there.
#include <gtest/gtest.h>
#include <windows.h>

#include <thread>

#include "common/files.h"
#include "common/installation_layout.h"
#include "common/text.h"
#include "common/win_handle.h"
#include "tests/builder_run.h"
#include "tests/support/scanner_beside.h"
#include "tests/support/test_folder.h"

namespace quellmark::testing {
namespace {

namespace fs = std::filesystem;

const std::wstring scannerExe = QUELLMARK_SCANNER_HELPER_EXE;

bool logHasLineWith(const KitInfo& kit, const std::string& text) {
    return readFileBytes(kit.root / "build.log").find(text) != std::string::npos;
}

TEST(BuilderBusyPcTest, BuildsBesideAScannerThatHoldsEveryNewFile) {
    TestFolder folder;
    const KitInfo kit = writeKit(folder / "Quellmark");
    const BuildRun run = [&] {
        // Programs get the longest look.
        ScannerBeside scanner(scannerExe, L"hold", kit.root, 150, 2000);
        return runBuilderOn(kit);
    }();
    ASSERT_EQ(run.process.exitCode, 0u) << run.process.output;
    EXPECT_EQ(run.lines.back(), "PROGRESS 100 Quellmark is ready");
    EXPECT_TRUE(fs::exists(kit.root / "game" / "build-stamp.json"));
    EXPECT_FALSE(fs::exists(kit.root / "work"));
    EXPECT_EQ(processesLeft(kit.root), std::vector<uint32_t>{});
}

// A wait is in the build log: which file, how long.
TEST(BuilderBusyPcTest, AWaitForAHeldFileIsLogged) {
    TestFolder folder;
    KitOptions options;
    options.prebuilt = true;
    const KitInfo kit = writeKit(folder / "Quellmark", options);
    const fs::path stamp = kit.root / "game" / "build-stamp.json";
    UniqueHandle held(CreateFileW(stamp.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    std::thread scanner([&] {
        Sleep(1500);
        held.reset();
    });
    const BuildRun run = runBuilderOn(kit);
    scanner.join();
    EXPECT_EQ(run.process.exitCode, 0u) << run.process.output;
    const std::string log = readFileBytes(kit.root / "build.log");
    const std::string tail = " ms for " + pathToUtf8(stamp) + ", held by another program\r\n";
    const size_t end = log.find(tail);
    ASSERT_NE(end, std::string::npos) << log;
    const size_t start = log.rfind("\nwaited ", end);
    ASSERT_NE(start, std::string::npos) << log;
    EXPECT_GE(std::stoi(log.substr(start + 8, end - start - 8)), 1000);
}

// A rebuild whose freshly linked game a scanner keeps past the wait: the
// message and the log's wait line name that file, work\QuellmarkVantorel.exe,
// never the earlier game in game\, which stays as it was. (The linker
// waits until the scanner holds its output, so the hold is there before the move.)
TEST(BuilderBusyPcTest, AHeldNewGameIsTheFileNamed) {
    TestFolder folder;
    KitOptions options;
    options.prebuilt = true;
    const KitInfo kit = writeKit(folder / "Quellmark", options);
    addControl(kit.root, "g++.wait_until_held_ms=20000");
    const fs::path earlier = gameExecutablePath(kit.root / "game");
    const std::string earlierGame = readFileBytes(earlier);
    const BuildRun run = [&] {
        ScannerBeside scanner(scannerExe, L"hold", kit.root, 50, 120000);
        return runBuilderOn(kit);
    }();
    EXPECT_EQ(run.process.exitCode, 1u);
    const fs::path linked = gameExecutablePath(kit.root / "work");
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back(), "ERROR Cannot place the game in the installation folder: " + pathToUtf8(linked) +
                                    " is held by another program. A virus scan, the search indexer or a sync or "
                                    "backup program may still be reading it: wait until it is done, then try again.");
    EXPECT_TRUE(logHasLineWith(kit, " ms for " + pathToUtf8(linked) + ", held by another program"))
        << readFileBytes(kit.root / "build.log");
    EXPECT_FALSE(logHasLineWith(kit, " ms for " + pathToUtf8(earlier)));
    EXPECT_EQ(readFileBytes(earlier), earlierGame);
    EXPECT_FALSE(fs::exists(kit.root / "game" / "build-stamp.json"));
}

TEST(BuilderBusyPcTest, AGameTakenByAQuarantineIsNamedAndGetsNoStamp) {
    TestFolder folder;
    const KitInfo kit = writeKit(folder / "Quellmark");
    ScannerBeside scanner(scannerExe, L"quarantine", kit.root);
    const BuildRun run = runBuilderOn(kit);
    EXPECT_EQ(run.process.exitCode, 1u);
    ASSERT_FALSE(run.lines.empty());
    const std::string& error = run.lines.back();
    EXPECT_TRUE(error.starts_with("ERROR ")) << error;
    EXPECT_NE(error.find(wideToUtf8(gameExecutableName) +
                         " was removed: antivirus or other security software on this PC probably took it"),
              std::string::npos)
        << error;
    EXPECT_NE(error.find("Allow the Quellmark Vantorel installation folder in that software, then build the game again."),
              std::string::npos)
        << error;
    EXPECT_NE(scanner.output().find("removed "), std::string::npos);
    EXPECT_FALSE(fs::exists(kit.root / "game" / "build-stamp.json"));
    EXPECT_EQ(processesLeft(kit.root), std::vector<uint32_t>{});
}

// A leftover of an earlier build that a sync tool or an editor keeps open
// (sharing reading and writing, not deletion) cannot be removed by the clean
// start; it is overwritten in place and the build goes on.
TEST(BuilderBusyPcTest, AStaleGameConfigurationHeldOpenIsReplaced) {
    TestFolder folder;
    const KitInfo kit = writeKit(folder / "Quellmark");
    const fs::path stale = kit.root / "work" / gameConfigName;
    writeFileAtomic(stale, "# stale configuration of an earlier build\n");
    BuildRun run;
    {
        UniqueHandle held(CreateFileW(stale.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        run = runBuilderOn(kit);
        EXPECT_EQ(readFileBytes(stale), readFileBytes(gameConfigPath(kit.root)));
    }
    EXPECT_EQ(run.process.exitCode, 0u) << run.process.output;
    EXPECT_TRUE(fs::exists(kit.root / "game" / "build-stamp.json"));
    EXPECT_TRUE(logHasLineWith(kit, "left in the work folder: " + pathToUtf8(stale)));
}

// The game running from the game folder holds its program until the player
// ends it: the placement says so at once instead of waiting for it.
TEST(BuilderBusyPcTest, TheGameRunningStopsThePlacementAtOnce) {
    TestFolder folder;
    KitOptions options;
    options.prebuilt = true;
    const KitInfo kit = writeKit(folder / "Quellmark", options);
    addControl(kit.root, "QuellmarkVantorel.no_window=1");
    const fs::path game = gameExecutablePath(kit.root / "game");
    const std::string oldGame = readFileBytes(game);
    ChildProcess running;
    running.start(gameArguments(kit.root, kit.root / "game", folder / "cards", false, GamePathText::Plain), L"", L"",
                  false, 0);
    const BuildRun run = runBuilderOn(kit);
    running.terminate();
    EXPECT_EQ(run.process.exitCode, 1u);
    EXPECT_EQ(run.lines.back(), "ERROR Cannot place the game in the installation folder. Close the game and try again.");
    EXPECT_EQ(readFileBytes(game), oldGame);
    EXPECT_FALSE(logHasLineWith(kit, " ms for ")) << readFileBytes(kit.root / "build.log");
}

}  // namespace
}  // namespace quellmark::testing
