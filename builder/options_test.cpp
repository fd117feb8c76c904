#include "builder/options.h"

#include <gtest/gtest.h>

#include "common/text.h"
#include "tests/support/error_message.h"

namespace quellmark::builder {
namespace {

using testing::errorMessage;

TEST(OptionsTest, NoArgumentsLeaveEveryDefault) {
    const BuilderOptions options = parseOptions({});
    EXPECT_FALSE(options.root);
    EXPECT_FALSE(options.disc);
    EXPECT_FALSE(options.log);
    EXPECT_EQ(options.jobs, 0);
    EXPECT_FALSE(options.keepWork);
}

TEST(OptionsTest, ReadsEveryOptionAndTheLastRepeatWins) {
    const BuilderOptions options = parseOptions({L"--root", L"C:\\first", L"--disc", L"D:\\disc.bin", L"--keep-work",
                                                 L"--log", L"relative\\build.log", L"--jobs", L"40", L"--root",
                                                 L"C:\\second"});
    EXPECT_EQ(options.root->native(), L"C:\\second");
    EXPECT_EQ(options.disc->native(), L"D:\\disc.bin");
    EXPECT_TRUE(options.log->is_absolute());
    EXPECT_EQ(options.log->native(), (std::filesystem::current_path() / L"relative\\build.log").native());
    EXPECT_EQ(options.jobs, 40);
    EXPECT_TRUE(options.keepWork);
}

TEST(OptionsTest, AValueIsTakenWhateverItLooksLike) {
    EXPECT_EQ(parseOptions({L"--root", L"--keep-work"}).root->filename().native(), L"--keep-work");
    EXPECT_FALSE(parseOptions({L"--root", L"--keep-work"}).keepWork);
}

TEST(OptionsTest, JobsAreReadLikeTheRuntimeReadsIntegers) {
    const std::pair<std::wstring, int> cases[] = {{L"4x", 4}, {L"  12", 12}, {L"+3", 3}, {L"-2", -2}, {L"0", 0}};
    for (const auto& [text, jobs] : cases) EXPECT_EQ(parseOptions({L"--jobs", text}).jobs, jobs) << wideToUtf8(text);
}

TEST(OptionsTest, RejectsWhatItCannotRead) {
    const std::pair<std::vector<std::wstring>, std::string> cases[] = {
        {{L"--disc"}, "Missing value for --disc"},
        {{L"--keep-work", L"--jobs"}, "Missing value for --jobs"},
        {{L"--verbose"}, "Unknown option --verbose"},
        {{L"--ROOT", L"x"}, "Unknown option --ROOT"},
        {{L"--root=x"}, "Unknown option --root=x"},
        {{L"\u00e9t\u00e9"}, "Unknown option \xC3\xA9t\xC3\xA9"},
        {{L"--jobs", L"abc"}, "stoi"},
        {{L"--jobs", L""}, "stoi"},
        {{L"--jobs", L"99999999999"}, "stoi"},
    };
    for (const auto& [arguments, message] : cases) {
        EXPECT_EQ(errorMessage([&] { parseOptions(arguments); }), message);
    }
}

}  // namespace
}  // namespace quellmark::builder
