#include "launcher/build_check.h"

#include <gtest/gtest.h>

#include "common/files.h"
#include "tests/support/test_folder.h"

namespace quellmark::launcher {
namespace {

using testing::TestFolder;

TEST(BuildCheckTest, NeedsTheGameAndAStampOfThisVersion) {
    struct Case {
        bool executable;
        const char* stamp;  // nullptr: no stamp file
        bool built;
    };
    const Case cases[] = {
        {true, "{\"version\": \"1.0.0-rc.2\", \"disc_sha256\": \"ab\"}\r\n\t ", true},
        {false, "{\"version\": \"1.0.0-rc.2\"}", false},
        {true, nullptr, false},
        {true, "{\"version\": \"1.0.0-rc.1\"}", false},
        {true, "{\"version\": \"1.0.0-RC.2\"}", false},
        {true, "{\"version\": 1}", false},
        {true, "{\"name\": \"1.0.0-rc.2\"}", false},
        {true, "[\"1.0.0-rc.2\"]", false},
        {true, "{\"version\": \"1.0.0-rc.2\"} x", false},
        {true, "", false},
    };
    for (const Case& c : cases) {
        TestFolder game;
        if (c.executable) writeFileAtomic(game / L"QuellmarkVantorel.exe", "MZ");
        if (c.stamp != nullptr) writeFileAtomic(game / L"build-stamp.json", c.stamp);
        EXPECT_EQ(isGameBuilt(game.path()), c.built) << (c.stamp ? c.stamp : "(no stamp)") << " " << c.executable;
    }

    // A folder named like the game is not a build.
    TestFolder game;
    std::filesystem::create_directories(game / L"QuellmarkVantorel.exe");
    writeFileAtomic(game / L"build-stamp.json", "{\"version\": \"1.0.0-rc.2\"}");
    EXPECT_FALSE(isGameBuilt(game.path()));
}

}  // namespace
}  // namespace quellmark::launcher
