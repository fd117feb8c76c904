#include "builder/steps/compile_step.h"

#include <gtest/gtest.h>

#include "common/text.h"
#include "tests/support/build_context_fixture.h"
#include "tests/support/error_message.h"

namespace quellmark::builder {
namespace {

using testing::errorMessage;

class CompileCommandTest : public ::testing::Test {
protected:
    testing::BuildContextFixture build{L"C:\\Q\\kit", L"C:\\Q\\work"};
    BuildContext& context = build.context;
};

TEST_F(CompileCommandTest, ReplacesTheFirstKitThenTheFirstWorkToken) {
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"-O2", L"-O2"},
        {L"-I@KIT/runtime/include", L"-IC:\\Q\\kit\\runtime\\include"},
        {L"@WORK/generated", L"C:\\Q\\work\\generated"},
        {L"-include@WORK/pch/all.h", L"-includeC:\\Q\\work\\pch\\all.h"},
        // The rest after the first token is a path: a second token in it stays.
        {L"-I@KIT/a/@KIT/b", L"-IC:\\Q\\kit\\a\\@KIT\\b"},
        // "@WORK/" after "@KIT/" has already lost its slash.
        {L"@KIT/x/@WORK/y", L"C:\\Q\\kit\\x\\@WORK\\y"},
        // "@WORK/" before "@KIT/" is replaced after it, taking the kit path along.
        {L"@WORK/x=@KIT/y", L"C:\\Q\\work\\x=C:\\Q\\kit\\y"},
        {L"@kit/lower", L"@kit/lower"},
    };
    for (const auto& [argument, expanded] : cases) EXPECT_EQ(expandProfileArgument(context, argument), expanded);
}

TEST_F(CompileCommandTest, RefusesATokenWhosePathLeavesItsFolder) {
    const std::pair<std::wstring, std::string> cases[] = {
        {L"-I@KIT/../../Windows", "Invalid path in recipe: ../../Windows"},
        {L"-I@KIT/runtime/../../x", "Invalid path in recipe: runtime/../../x"},
        {L"@WORK/C:/Windows/System32", "Invalid path in recipe: C:/Windows/System32"},
        {L"-include@WORK//etc/all.h", "Invalid path in recipe: /etc/all.h"},
        {L"@WORK/x=@KIT/..", "Invalid path in recipe: .."},
    };
    for (const auto& [argument, message] : cases) {
        EXPECT_EQ(errorMessage([&] { expandProfileArgument(context, argument); }), message) << wideToUtf8(argument);
    }
}

TEST_F(CompileCommandTest, BuildsTheCompilerCommandFromTheProfile) {
    context.recipe = parseJsonDocument(
        R"({"compile": {"profiles": {"fast": ["-O2", "-I@KIT/runtime/include"], "bad": ["-O2", 3]}, "units": []}})");
    EXPECT_EQ(buildCompilerCommand(context, "fast"),
              (ArgumentList{L"C:\\Q\\kit\\toolchain\\bin\\gcc.exe", L"-O2", L"-IC:\\Q\\kit\\runtime\\include"}));
    EXPECT_EQ(errorMessage([&] { buildCompilerCommand(context, "slow"); }), "Missing field: slow");
    EXPECT_EQ(errorMessage([&] { buildCompilerCommand(context, "bad"); }), "Expected a string");
}

}  // namespace
}  // namespace quellmark::builder
