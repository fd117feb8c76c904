#include "launcher/build_runner.h"

#include "common/files.h"
#include "launcher/page_test_support.h"

namespace quellmark::launcher {
namespace {

class BuildRunnerTest : public PageTest {
protected:
    void placeBuild(const std::string& version) {
        writeFileAtomic(folders.game / L"QuellmarkVantorel.exe", "MZ");
        writeFileAtomic(folders.game / L"build-stamp.json", "{\"version\": \"" + version + "\"}\n");
    }
    void line(int percent, const wchar_t* text) {
        applyBuildLine(percent, text);
    }
};

TEST_F(BuildRunnerTest, MissingBuilderFailsAtOnceWithTheStartError) {
    launcherState = BuildFailed;
    buildErrorText = L"old error";
    currentPage = 1;
    startBuild();
    EXPECT_EQ(launcherState, BuildFailed);
    EXPECT_EQ(currentPage, 0);
    EXPECT_EQ(buildErrorText, L"Cannot start " + (folders.installation / L"QuellmarkBuilder.exe").wstring() + L" (error 2)");
    EXPECT_FALSE(builderProcess);
    EXPECT_FALSE(buildThread.joinable());
}

TEST_F(BuildRunnerTest, NoBuildWhileBuildingOrPlaying) {
    for (const LauncherState state : {Building, GameRunning}) {
        launcherState = state;
        buildErrorText = L"kept";
        startBuild();
        EXPECT_EQ(launcherState, state);
        EXPECT_EQ(buildErrorText, L"kept");
    }
}

TEST_F(BuildRunnerTest, LinesUpdateStatusAndError) {
    launcherState = Building;
    line(42, L"Compiling");
    EXPECT_EQ(progressPercent, 42);
    EXPECT_EQ(buildStatusText, L"Compiling");
    line(-1, L"first");
    line(-1, L"second");
    EXPECT_EQ(buildErrorText, L"second");
    EXPECT_EQ(progressPercent, 42);
}

TEST_F(BuildRunnerTest, EndOfBuildNeedsExitCodeZeroAndACurrentStamp) {
    struct Case {
        DWORD exitCode;
        const char* stamp;  // nullptr: no build in the game folder
        const wchar_t* errorLine;
        LauncherState state;
        const wchar_t* error;
    };
    const Case cases[] = {
        {0, launcherVersion, L"", Ready, L""},
        {0, "1.0.0-rc.1", L"", BuildFailed, L"see the build log in the Logs folder."},
        {0, nullptr, L"Link failed", BuildFailed, L"Link failed"},
        {1, launcherVersion, L"", BuildFailed, L"see the build log in the Logs folder."},
        {1, nullptr, L"The disc image is not the tested release", BuildFailed, L"The disc image is not the tested release"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(folders.game);
        std::filesystem::create_directories(folders.game);
        if (c.stamp) placeBuild(c.stamp);
        launcherState = Building;
        progressPercent = 97;
        buildErrorText = c.errorLine;
        finishBuild(c.exitCode);
        EXPECT_EQ(launcherState, c.state) << c.exitCode << " " << (c.stamp ? c.stamp : "none");
        EXPECT_EQ(buildErrorText, c.error);
        EXPECT_EQ(progressPercent, c.state == Ready ? 100 : 97);
    }
}

}  // namespace
}  // namespace quellmark::launcher
