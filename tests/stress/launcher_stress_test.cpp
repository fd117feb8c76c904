// The launcher closed or killed at random moments of a build while the user
// keeps changing settings and key bindings: afterwards nothing of the build
// runs, and every file the launcher saves is one the launcher wrote whole.
// Sizes are CI sizes unless QUELLMARK_STRESS=full (scripts/stress).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>

#include "tests/stress/stress_support.h"
#include "tests/window/window_test_support.h"

namespace quellmark::testing {
namespace {

namespace fs = std::filesystem;

// The files the launcher saves, below the game folder.
const std::vector<fs::path> savedFiles = {L"launcher.ini", L"settings.toml", fs::path(L"mods") / L"state.toml",
                                          L"keybinds.ini"};

// The contents of the saved files; a file that is missing or cannot be read
// at this instant reads as nothing.
std::map<fs::path, std::string> readSavedFiles(const fs::path& game) {
    std::map<fs::path, std::string> contents;
    for (const fs::path& name : savedFiles) {
        try {
            if (fs::exists(game / name)) contents[name] = readFileBytes(game / name);
        } catch (const std::exception&) {
        }
    }
    return contents;
}

bool mainButtonEnabled(const LauncherWindow& window) {
    return window.waitFor([&](const WindowPixels& p) { return canvasPixel(window, p, 44, 428) == seen::Accent; }, 0);
}

// What the user does while the build runs: rounds of key presses, each of
// which saves. On the settings page it switches "Widescreen 16:9" (row 2)
// and "Low-latency input" (row 4) in turn; on the controls page it binds
// F7 and F8 in turn to the first row's primary slot. Either way the files
// pass through a short cycle of versions, every one of which a calm run
// shows whole.
class UserAtWork {
public:
    UserAtWork(const LauncherWindow& window, bool controlsPage) : window_(window), controls_(controlsPage) {
        const int tab = controls_ ? 814 : 700;
        window_.click(tab + 36, 40);
        // The page's keys go by the page shown, so its tab must be current first.
        window_.waitFor([&](const WindowPixels& p) { return canvasPixel(window_, p, tab + 30, 59) == seen::Accent; });
        if (!controls_) {
            window_.key(VK_DOWN, 0x50, true);
            window_.key(VK_DOWN, 0x50, true);
        }
    }
    // One change, which the launcher saves at once.
    void change() {
        if (controls_) {
            window_.key(VK_RETURN, 0x1C);
            window_.key(step_ % 2 == 0 ? VK_F7 : VK_F8, step_ % 2 == 0 ? 0x41 : 0x42);
        } else {
            window_.key(VK_RETURN, 0x1C);
            const UINT move = step_ % 2 == 0 ? VK_DOWN : VK_UP;
            const UINT scan = step_ % 2 == 0 ? 0x50 : 0x48;
            window_.key(move, scan, true);
            window_.key(move, scan, true);
        }
        ++step_;
    }

private:
    const LauncherWindow& window_;
    bool controls_;
    int step_ = 0;
};

TEST(LauncherStressTest, ClosedOrKilledAtRandomMomentsOfABuild) {
    const int runs = static_cast<int>(stressSize(6, 40));
    StressRandom random("launcher closed or killed");
    StressTally tally{"launcher closed or killed"};
    TestFolder folder;
    KitOptions options;
    options.builderExe = QUELLMARK_QUELLMARKBUILDER_EXE;
    options.compileUnits = 12;
    options.control = {"quorrix-game.delay_ms=300", "gcc.delay_ms=150", "g++.delay_ms=300", "python.delay_ms=200",
                       "QuellmarkVantorel.capture_delay_ms=150", "gcc.linger=1"};
    const KitInfo kit = writeInstallation(folder.path(), options);
    installDefaultBindings(kit.root);
    const fs::path game = kit.root / L"game";
    const fs::path stamp = game / L"build-stamp.json";

    // A calm session: one whole build (the span the moments are drawn from),
    // then every change of both rounds, each waited for, so that every
    // version of every file is seen whole once.
    std::map<fs::path, std::set<std::string>> versions;
    const auto noteVersions = [&] {
        for (const auto& [name, bytes] : readSavedFiles(game)) versions[name].insert(bytes);
    };
    noteVersions();
    int64_t span = 0;
    {
        LauncherWindow window(kit.root);
        ASSERT_TRUE(eventually([&] { return mainButtonEnabled(window); }, 60000)) << "the disc check did not end";
        const ULONGLONG started = GetTickCount64();
        window.click(480, 450);
        ASSERT_TRUE(eventually([&] { return !mainButtonEnabled(window); }));
        ASSERT_TRUE(eventually([&] { return mainButtonEnabled(window); }, 300000)) << "the build did not end";
        span = static_cast<int64_t>(GetTickCount64() - started);
        ASSERT_TRUE(fs::exists(stamp)) << "the calm build failed";
        for (const bool controlsPage : {false, true}) {
            UserAtWork user(window, controlsPage);
            for (int step = 0; step < 5; ++step) {
                const auto before = readSavedFiles(game);
                user.change();
                ASSERT_TRUE(eventually([&] { return readSavedFiles(game) != before; }))
                    << "change " << step << " on the " << (controlsPage ? "controls" : "settings") << " page was not saved";
                // The three settings files are saved one after another; let the last one land.
                Sleep(500);
                noteVersions();
            }
        }
    }
    for (const fs::path& name : savedFiles) {
        ASSERT_GE(versions[name].size(), 2u) << name.string() << " was never saved";
    }
    std::printf("stress launcher closed or killed: a build from the window takes %lld ms here\n",
                static_cast<long long>(span));

    for (int run = 0; run < runs; ++run) {
        // Without a stamp the launcher offers to build.
        fs::remove(stamp);
        const int64_t delay = random.between(0, span);
        const bool kill = random.between(0, 1) == 1;
        const bool controlsPage = random.between(0, 1) == 1;
        const std::string what = "run " + std::to_string(run) + " (" + (kill ? "killed" : "closed") + " after " +
                                 std::to_string(delay) + " ms)";
        {
            LauncherWindow window(kit.root);
            ASSERT_TRUE(eventually([&] { return mainButtonEnabled(window); }, 60000)) << what;
            window.click(480, 450);
            ASSERT_TRUE(eventually([&] { return !runningProcesses({L"QuellmarkBuilder.exe"}).empty(); })) << what;
            UserAtWork user(window, controlsPage);
            const ULONGLONG endAt = GetTickCount64() + static_cast<ULONGLONG>(delay);
            while (GetTickCount64() < endAt) {
                user.change();
                Sleep(100);
            }
            ++tally.runs;
            if (kill) {
                TerminateProcess(window.process(), 1);
                ++tally.kills;
            } else {
                window.close();
                // Asked only while the build still runs.
                answerMessageBox(window.processId(), L"Quellmark Vantorel", IDOK, 3000);
            }
            if (window.waitForExit(30000) == STILL_ACTIVE) {
                ++tally.processesLeft;
                ADD_FAILURE() << what << ": the launcher did not end";
            }
        }
        const std::vector<std::string> left = endLeftoverBuildPrograms(10000);
        tally.processesLeft += static_cast<int>(left.size());
        EXPECT_EQ(left, std::vector<std::string>{}) << what << ": programs of the build still ran";
        const auto contents = readSavedFiles(game);
        for (const fs::path& name : savedFiles) {
            const auto found = contents.find(name);
            if (found == contents.end() || versions[name].count(found->second) == 0) {
                ++tally.filesTorn;
                ADD_FAILURE() << what << ": " << name.string() << " is not a whole version";
            }
        }
    }
}

}  // namespace
}  // namespace quellmark::testing
