#include "launcher/build_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/files.h"
#include "common/text.h"
#include "launcher/launcher.h"
#include "tests/support/test_folder.h"

namespace quellmark::launcher {
namespace {

using testing::TestFolder;

TEST(BuildCheckTest, NeedsTheGameAndAStampOfThisVersion) {
    struct Case {
        bool executable;
        std::optional<std::string> stamp;  // nullopt: no stamp file
        bool built;
    };
    const std::string version = launcherVersion;
    const std::string shouted = asciiUpper(version);
    const Case cases[] = {
        {true, "{\"version\": \"" + version + "\", \"disc_sha256\": \"ab\"}\r\n\t ", true},
        {false, "{\"version\": \"" + version + "\"}", false},
        {true, std::nullopt, false},
        {true, "{\"version\": \"1.0.0-rc.1\"}", false},
        {true, "{\"version\": \"" + shouted + "\"}", false},
        {true, "{\"version\": 1}", false},
        {true, "{\"name\": \"" + version + "\"}", false},
        {true, "[\"" + version + "\"]", false},
        {true, "{\"version\": \"" + version + "\"} x", false},
        {true, "", false},
        // Nested far deeper than any reader's stack could follow.
        {true, std::string(200000, '['), false},
        {true, "{\"version\": \"" + version + "\", \"x\": " + std::string(200000, '[') + "}", false},
    };
    for (const Case& c : cases) {
        TestFolder game;
        if (c.executable) writeFileAtomic(game / L"QuellmarkVantorel.exe", "MZ");
        if (c.stamp) writeFileAtomic(game / L"build-stamp.json", *c.stamp);
        EXPECT_EQ(isGameBuilt(game.path()), c.built) << c.stamp.value_or("(no stamp)").substr(0, 60) << " " << c.executable;
    }

    // A folder named like the game is not a build.
    TestFolder game;
    std::filesystem::create_directories(game / L"QuellmarkVantorel.exe");
    writeFileAtomic(game / L"build-stamp.json", "{\"version\": \"" + std::string(launcherVersion) + "\"}");
    EXPECT_FALSE(isGameBuilt(game.path()));
}

}  // namespace
}  // namespace quellmark::launcher
