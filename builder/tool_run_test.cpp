#include "builder/tool_run.h"

#include <gtest/gtest.h>

#include "builder/build_error.h"
#include "common/files.h"
#include "common/text.h"
#include "tests/support/build_context_fixture.h"
#include "tests/support/error_message.h"
#include "tests/support/process_run.h"
#include "tests/support/test_folder.h"

namespace quellmark::builder {
namespace {

using testing::errorMessage;
using testing::grandchildPid;
using testing::processIsRunning;
using testing::TestFolder;

const std::wstring helper = QUELLMARK_CHILD_HELPER_EXE;

class ToolRunTest : public ::testing::Test {
protected:
    void SetUp() override { build.openLog(folder / L"build.log"); }
    std::string log() const { return build.logText(); }

    TestFolder folder;
    testing::BuildContextFixture build{L"", folder.path()};
    BuildContext& context = build.context;
};

TEST_F(ToolRunTest, ReturnsAndLogsTheOutputAndEndsWhatTheToolLeftRunning) {
    const std::string output = runTool(context, {helper, L"out", L"hello tool", L"grandchild", L"60000"}, L"", "The helper",
                                       ToolOutput::Keep);
    EXPECT_NE(output.find("hello tool\n"), std::string::npos) << output;
    const DWORD grandchild = grandchildPid(output);
    ASSERT_NE(grandchild, 0u);
    EXPECT_FALSE(processIsRunning(grandchild));
    const std::string text = log();
    EXPECT_EQ(text.rfind("$ " + wideToUtf8(helper), 0), 0u) << text;
    EXPECT_NE(text.find(" out \"hello tool\" grandchild 60000\r\nhello tool\r\ngrandchild "), std::string::npos) << text;
}

TEST_F(ToolRunTest, ANonZeroExitFailsWithTheLabelAndCode) {
    EXPECT_EQ(errorMessage([&] { runTool(context, {helper, L"err", L"broken", L"exit", L"3"}, L"", "The recompiler"); }),
              "The recompiler failed (exit 3). See the build log.");
    EXPECT_NE(log().find("broken"), std::string::npos);
    EXPECT_EQ(errorMessage([&] { runTool(context, {helper, L"exit", L"-1073741819"}, L"", "Linking"); }),
              "Linking failed (exit 3221225477). See the build log.");
}

TEST_F(ToolRunTest, AMissingToolCannotStart) {
    const std::wstring missing = (folder / L"missing.exe").native();
    EXPECT_EQ(errorMessage([&] { runTool(context, {missing}, L"", "Tool"); }),
              "Cannot start " + wideToUtf8(missing) + " (error 2)");
}

TEST_F(ToolRunTest, VerifyFileHashNamesTheFile) {
    writeFileAtomic(folder / L"abc.bin", "abc");
    const std::string abc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    EXPECT_EQ(errorMessage([&] { verifyFileHash(folder / L"abc.bin", abc, "Compiled code"); }), "(no error)");
    EXPECT_EQ(errorMessage([&] { verifyFileHash(folder / L"abc.bin", std::string(64, '0'), "Compiled code"); }),
              "Compiled code does not match the tested release (abc.bin).");
    EXPECT_THROW(verifyFileHash(folder / L"abc.bin", std::string(64, '0'), "x"), BuildError);
    EXPECT_EQ(errorMessage([&] { verifyFileHash(folder / L"recompiler" / L"quorrix-game.exe", abc, "The recompiler"); }),
              "The recompiler is missing: quorrix-game.exe");
}

}  // namespace
}  // namespace quellmark::builder
