#include "builder/build_stamp.h"

#include <gtest/gtest.h>

#include "common/json.h"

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

}  // namespace
}  // namespace quellmark::builder
