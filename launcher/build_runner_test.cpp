#include "launcher/build_runner.h"

#include "common/files.h"
#include "common/text.h"
#include "launcher/page_test_support.h"
#include "launcher/support_report.h"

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

// A build asked for while a support report still looks at what the last
// build left: nothing starts and nothing changes until the report's thread
// says it has looked; then the builder starts here, on the window thread,
// and only then the build thread. A builder that cannot start fails the
// build at once, without a build thread.
TEST_F(BuildRunnerTest, ABuildAskedForWhileAReportLooksStartsOnTheWindowThreadWhenTheLookEnds) {
    const std::filesystem::path builder = model.folders.installation / L"QuellmarkBuilder.exe";
    for (const bool builderThere : {true, false}) {
        if (builderThere) {
            ASSERT_TRUE(CopyFileW(QUELLMARK_CHILD_HELPER_EXE, builder.c_str(), FALSE));
        } else {
            std::filesystem::remove(builder);
        }
        model.state = BuildFailed;
        model.buildErrorText = L"the last build's error";
        startSupportReportInLogs(model);
        ASSERT_TRUE(model.reportLooksAtLastBuild);
        ASSERT_TRUE(startBuild(model));
        // The report may have looked already: its result waits for the window thread.
        EXPECT_EQ(model.state, BuildFailed);
        EXPECT_EQ(model.buildErrorText, L"the last build's error");
        EXPECT_FALSE(model.builderProcess);
        EXPECT_FALSE(model.buildThread.joinable());

        bool looked = false;
        bool finished = false;
        const ULONGLONG deadline = GetTickCount64() + 60000;
        while (!(looked && finished) && GetTickCount64() < deadline) {
            for (const WorkerResult& result : model.workerResults.take()) {
                switch (result.kind) {
                case WorkerResult::Kind::LastBuildRead:
                    onLastBuildRead(model);
                    looked = true;
                    EXPECT_FALSE(model.reportLooksAtLastBuild);
                    if (builderThere) {
                        // Started by this call, on this thread, before the thread that follows it.
                        EXPECT_EQ(model.state, Building);
                        EXPECT_TRUE(model.builderProcess && model.builderProcess->process() != nullptr);
                        EXPECT_TRUE(model.buildThread.joinable());
                    } else {
                        EXPECT_EQ(model.state, BuildFailed);
                        EXPECT_EQ(model.buildErrorText, L"Cannot start " + builder.wstring() + L" (error 2)");
                        EXPECT_FALSE(model.builderProcess);
                        EXPECT_FALSE(model.buildThread.joinable());
                        finished = true;
                    }
                    break;
                case WorkerResult::Kind::BuildLine: applyBuildLine(model, result.value, result.text); break;
                case WorkerResult::Kind::BuildFinished:
                    EXPECT_TRUE(looked) << "the build ended before the report had looked";
                    finishBuild(model, static_cast<DWORD>(result.value));
                    finished = true;
                    break;
                case WorkerResult::Kind::ReportWritten: model.reportThread.join(); break;
                default: break;
                }
            }
            Sleep(10);
        }
        ASSERT_TRUE(looked && finished) << builderThere;
        model.reportThread.join();
        EXPECT_EQ(model.state, BuildFailed) << builderThere;  // no stamp either way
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
