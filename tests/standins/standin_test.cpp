#include "tests/standins/standin.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "common/child_process.h"
#include "common/files.h"
#include "common/text.h"
#include "tests/support/kit.h"
#include "tests/support/process_run.h"
#include "tests/support/test_folder.h"
#include "tests/support/traces.h"

namespace quellmark::testing {
namespace {

namespace fs = std::filesystem;

class StandinTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder / "bin");
        fs::create_directories(folder / "cwd");
        fs::copy_file(standinFolder() / "gcc.exe", gcc);
    }
    void control(const fs::path& where, const std::string& text) { writeFileAtomic(where / "standin-control.txt", text); }

    TestFolder folder;
    fs::path gcc = folder / "bin" / "gcc.exe";
};

TEST_F(StandinTest, TraceRecordsCommandLineFolderArgumentsAndEnvironment) {
    const ProcessResult result =
        runCaptured({gcc.wstring(), L"-c", L"a b.c", L"-o", L"x.o"},
                    {{L"PATH", L"C:\\tools"}, {L"QUELLMARK_PROBE", L"1"}}, (folder / "cwd").wstring(), 20000);
    EXPECT_EQ(result.exitCode, 1u);  // the source does not exist
    const std::vector<Trace> traces = readTraces(folder / "bin", "gcc");
    ASSERT_EQ(traces.size(), 1u);
    const Trace& trace = traces[0];
    EXPECT_EQ(trace.cmdline, pathToUtf8(gcc) + " -c \"a b.c\" -o x.o");
    EXPECT_EQ(trace.cwd, pathToUtf8(folder / "cwd"));
    EXPECT_EQ(trace.args, (std::vector<std::string>{pathToUtf8(gcc), "-c", "a b.c", "-o", "x.o"}));
    EXPECT_EQ(trace.envValue("path"), "C:\\tools");
    EXPECT_EQ(trace.envStartingWith("QUELLMARK_"), std::vector<std::string>{"QUELLMARK_PROBE=1"});
    EXPECT_FALSE(trace.note("started").empty());
    EXPECT_FALSE(trace.note("ended").empty());
}

TEST_F(StandinTest, CommonFaultsComeFromEitherControlFile) {
    struct Case {
        std::string ownFolder, workingFolder;
        DWORD exitCode;
    };
    const Case cases[] = {
        {"gcc.exit_code=5\n", "", 5},
        {"", "gcc.exit_code=6\n", 6},
        {"gcc.exit_code=5\n", "gcc.exit_code=6\n", 5},
        {"gcc.crash=1\n", "", 3221225477u},
        {"gcc.crash=1\ngcc.fault_when=other.c\n", "", 1},  // not this command line: compiles (and fails)
        {"g++.exit_code=9\npython.crash=1\n", "", 1},        // other programs' keys
    };
    for (const Case& c : cases) {
        control(folder / "bin", c.ownFolder);
        control(folder / "cwd", c.workingFolder);
        const ProcessResult result = runCaptured({gcc.wstring(), L"-c", L"missing.c", L"-o", L"x.o"}, {},
                                                 (folder / "cwd").wstring(), 20000);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.ownFolder << "|" << c.workingFolder << "\n" << result.output;
    }
}

TEST_F(StandinTest, LingeringCopyRunsUntilTheJobEnds) {
    control(folder / "bin", "gcc.linger=1\n");
    ChildProcess child;
    child.start({gcc.wstring()}, L"", L"", true, 0);
    ASSERT_EQ(WaitForSingleObject(child.process(), 20000), WAIT_OBJECT_0);
    const std::vector<Trace> traces = readTraces(folder / "bin", "gcc");
    ASSERT_EQ(traces.size(), 1u);  // the lingering copy writes no trace
    const auto pid = static_cast<uint32_t>(std::stoul(traces[0].note("linger")));
    EXPECT_TRUE(processIsRunning(pid));
    child.terminate();
    EXPECT_FALSE(processIsRunning(pid, 5000));
}

TEST_F(StandinTest, BarrierWaitsForPeers) {
    control(folder / "bin", "gcc.barrier=3\ngcc.barrier_timeout_ms=20000\n");
    ChildProcess children[3];
    for (ChildProcess& child : children) child.start({gcc.wstring(), L"-c", L"m.c", L"-o", L"m.o"}, L"", L"", true, 0);
    for (ChildProcess& child : children) {
        ASSERT_EQ(WaitForSingleObject(child.process(), 30000), WAIT_OBJECT_0);
        DWORD code = 0;
        GetExitCodeProcess(child.process(), &code);
        EXPECT_EQ(code, 1u);  // past the barrier, then the missing source
    }
    for (const Trace& trace : readTraces(folder / "bin", "gcc")) EXPECT_EQ(trace.note("peers"), "3");

    fs::remove_all(folder / "bin" / "barrier");
    control(folder / "bin", "gcc.barrier=3\ngcc.barrier_timeout_ms=300\n");
    EXPECT_EQ(runCaptured({gcc.wstring(), L"-c", L"m.c", L"-o", L"m.o"}, {}, L"", 20000).exitCode, 7u);
}

}  // namespace
}  // namespace quellmark::testing
