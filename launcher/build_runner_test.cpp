#include "launcher/build_runner.h"

#include <future>

#include "common/files.h"
#include "common/text.h"
#include "launcher/page_test_support.h"

namespace quellmark::launcher {
namespace {

class BuildRunnerTest : public PageTest {
protected:
    void placeBuild(const std::string& version) {
        writeFileAtomic(model.folders.game / L"QuellmarkVantorel.exe", "MZ");
        writeFileAtomic(model.folders.game / L"build-stamp.json", "{\"version\": \"" + version + "\"}\n");
    }
    void line(int percent, const wchar_t* text) {
        applyBuildLine(model, percent, text);
    }
};

TEST_F(BuildRunnerTest, MissingBuilderFailsAtOnceWithTheStartError) {
    model.state = BuildFailed;
    model.buildErrorText = L"old error";
    view.page = Page::Settings;
    buildGame(launcher);
    EXPECT_EQ(model.state, BuildFailed);
    EXPECT_EQ(view.page, Page::Home);
    const std::filesystem::path builder = model.folders.installation / L"QuellmarkBuilder.exe";
    EXPECT_EQ(model.buildErrorText, L"Cannot start " + builder.wstring() + L" (error 2)");
    EXPECT_FALSE(model.builderProcess);
    EXPECT_FALSE(model.buildThread.joinable());
}

// The system has no room for the thread that would follow the builder: the
// builder just started is ended, and the build fails naming why, instead of
// showing "Building" until the window is closed.
TEST_F(BuildRunnerTest, ThreadThatCannotStartFailsTheBuild) {
    ASSERT_TRUE(CopyFileW(QUELLMARK_CHILD_HELPER_EXE, (model.folders.installation / L"QuellmarkBuilder.exe").c_str(),
                          TRUE));
    model.state = NeedsBuild;
    model.buildThread.refuseNextStart();
    EXPECT_TRUE(startBuild(model));
    EXPECT_EQ(model.state, BuildFailed);
    const std::wstring_view start = L"Cannot start a thread to follow the builder: ";
    // The system's reason follows.
    EXPECT_TRUE(model.buildErrorText.starts_with(start) && model.buildErrorText.size() > start.size())
        << wideToUtf8(model.buildErrorText);
    EXPECT_FALSE(model.builderProcess);
    EXPECT_FALSE(model.buildThread.joinable());

    // The next attempt builds as usual.
    EXPECT_TRUE(startBuild(model));
    EXPECT_EQ(model.state, Building);
    EXPECT_TRUE(model.buildThread.joinable());
    model.quitting.exchange(true);
    model.buildThread.join();
    releaseBuilder(model);
}

// A support report still looking at what the last build left when a build
// starts: the window thread goes on at once ("Building"), and the builder
// starts on the build thread once the report has looked, never before. A
// builder that cannot start then fails the build with its start error.
TEST_F(BuildRunnerTest, ABuildStartedWhileAReportLooksStartsTheBuilderOnlyAfterTheLook) {
    const std::filesystem::path builder = model.folders.installation / L"QuellmarkBuilder.exe";
    const auto handleResults = [&] {
        for (const WorkerResult& result : model.workerResults.take()) {
            if (result.kind == WorkerResult::Kind::BuildLine) applyBuildLine(model, result.value, result.text);
            if (result.kind == WorkerResult::Kind::BuildFinished) finishBuild(model, static_cast<DWORD>(result.value));
        }
    };
    for (const bool builderThere : {true, false}) {
        if (builderThere) {
            ASSERT_TRUE(CopyFileW(QUELLMARK_CHILD_HELPER_EXE, builder.c_str(), FALSE));
        } else {
            std::filesystem::remove(builder);
        }
        std::promise<void> looked;
        model.reportReadLastBuild = looked.get_future();
        model.state = BuildFailed;
        ASSERT_TRUE(startBuild(model));
        EXPECT_EQ(model.state, Building);
        // The helper as the builder ends at once: started early, it would have reported its end by now.
        Sleep(500);
        EXPECT_TRUE(model.workerResults.take().empty()) << "the builder started before the report had looked";
        looked.set_value();
        model.buildThread.join();
        handleResults();
        EXPECT_EQ(model.state, BuildFailed) << builderThere;  // no stamp either way
        EXPECT_EQ(model.buildErrorText, builderThere ? L"see the build log in the Logs folder."
                                                     : L"Cannot start " + builder.wstring() + L" (error 2)");
        EXPECT_FALSE(model.builderProcess);
    }
}

TEST_F(BuildRunnerTest, NoBuildWhileBuildingOrPlaying) {
    for (const LauncherState state : {Building, GameRunning}) {
        model.state = state;
        model.buildErrorText = L"kept";
        EXPECT_FALSE(startBuild(model));
        EXPECT_EQ(model.state, state);
        EXPECT_EQ(model.buildErrorText, L"kept");
    }
}

TEST_F(BuildRunnerTest, LinesUpdateStatusAndError) {
    model.state = Building;
    line(42, L"Compiling");
    EXPECT_EQ(model.progressPercent, 42);
    EXPECT_EQ(model.buildStatusText, L"Compiling");
    line(-1, L"first");
    line(-1, L"second");
    EXPECT_EQ(model.buildErrorText, L"second");
    EXPECT_EQ(model.progressPercent, 42);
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
        std::filesystem::remove_all(model.folders.game);
        std::filesystem::create_directories(model.folders.game);
        if (c.stamp) placeBuild(c.stamp);
        model.state = Building;
        model.progressPercent = 97;
        model.buildErrorText = c.errorLine;
        finishBuild(model, c.exitCode);
        EXPECT_EQ(model.state, c.state) << c.exitCode << " " << (c.stamp ? c.stamp : "none");
        EXPECT_EQ(model.buildErrorText, c.error);
        EXPECT_EQ(model.progressPercent, c.state == Ready ? 100 : 97);
    }
}

}  // namespace
}  // namespace quellmark::launcher
