#include "builder/build_stamp.h"

#include <gtest/gtest.h>

#include "common/json.h"
#include "tests/support/build_context_fixture.h"
#include "tests/support/error_message.h"
#include "tests/support/test_folder.h"

namespace quellmark::builder {
namespace {

const UtcTime sample{2024, 3, 7, 9, 5, 1};

TEST(BuildStampTest, WritesTheExactBytes) {
    EXPECT_EQ(formatBuildStamp("1.0.0-rc.2", "ab12", {"bios/a.dll", "b \"q\".dll"}, sample),
              "{\n"
              "  \"version\": \"1.0.0-rc.2\",\n"
              "  \"exe_normalized_sha256\": \"ab12\",\n"
              "  \"kernel_modules\": [\"bios/a.dll\", \"b \\\"q\\\".dll\"],\n"
              "  \"built_utc\": \"2024-03-07T09:05:01Z\"\n"
              "}\n");
}

TEST(BuildStampTest, AnEmptyModuleListKeepsItsBracketsAndTheFollowingMember) {
    const std::string stamp = formatBuildStamp("v", "d", {}, sample);
    EXPECT_NE(stamp.find("  \"kernel_modules\": [],\n  \"built_utc\": \"2024-03-07T09:05:01Z\"\n}\n"), std::string::npos);
    const JsonValue parsed = parseJsonDocument(stamp);
    EXPECT_EQ(asString(member(parsed, "version")), "v");
    EXPECT_TRUE(member(parsed, "kernel_modules").items.empty());
}

// A recipe broken in two places names the member the stamp holds first,
// and no stamp is written.
TEST(BuildStampTest, MembersAreReadInTheOrderTheStampHoldsThem) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"link": {"normalized_sha256": "d"}, "kernel": {"modules": 1}})", "Missing field: version"},
        {R"({"version": "v", "kernel": {}})", "Missing field: link"},
        {R"({"version": "v", "link": {"normalized_sha256": "d"}, "kernel": {"modules": [2]}})", "Expected a string"},
    };
    for (const auto& [recipe, message] : cases) {
        testing::TestFolder folder;
        testing::BuildContextFixture build{folder / L"kit", folder / L"work"};
        build.context.gameFolder = folder / L"game";
        build.context.recipe = parseJsonDocument(recipe);
        EXPECT_EQ(testing::errorMessage([&] { writeBuildStamp(build.context); }), message) << recipe;
        EXPECT_FALSE(std::filesystem::exists(folder / L"game")) << recipe;
    }
}

}  // namespace
}  // namespace quellmark::builder
