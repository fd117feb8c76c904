#include "builder/written_paths.h"

#include <gtest/gtest.h>

#include "common/json.h"

namespace quellmark::builder {
namespace {

// Whichever name of the recipe is longest decides the deepest path; with
// short names everywhere, the room kept for the names the game gives its
// capture documents in the first start does.
TEST(WrittenPathsTest, TheDeepestPathFollowsTheLongestNameOfEachKind) {
    const auto recipe = [](const char* source, const char* capture, const char* module, const char* file) {
        return parseJsonDocument(std::string(R"({"compile": {"units": [{"source": "a.c", "object": "a.o"},
                                                                        {"source": ")") +
                                 source + R"(", "object": "b.o"}]},
            "kernel": {"cache_dir": "kqtr", "captures": [{"file": "k.json"}, {"file": ")" + capture +
                                 R"("}], "modules": ["m.dll", ")" + module + R"("], "files": {"f.o": "", ")" + file +
                                 R"(": ""}}})");
    };
    const struct {
        JsonValue recipe;
        const wchar_t* deepest;
    } cases[] = {
        {recipe("b.c", "c.json", "n.dll", "g.o"), L"work\\kernel-run\\overlay_captures.json.d\\________________________________"},
        {recipe("sub/a_source_file_with_a_much_longer_name_than_the_games.c", "c.json", "n.dll", "g.o"),
         L"work\\generated\\sub\\a_source_file_with_a_much_longer_name_than_the_games.c"},
        {recipe("b.c", "a_capture_file_with_a_much_longer_name_than_the_games.json", "n.dll", "g.o"),
         L"work\\kernel\\a_capture_file_with_a_much_longer_name_than_the_games.json.tmp"},
        {recipe("b.c", "c.json", "a_kernel_module_with_a_much_longer_name_than_the_games.dll", "g.o"),
         L"game\\cache\\kqtr\\a_kernel_module_with_a_much_longer_name_than_the_games.dll"},
        {recipe("b.c", "c.json", "n.dll", "a_kernel_file_with_a_much_much_longer_name_than_the_games.o"),
         L"game\\cache\\kqtr\\a_kernel_file_with_a_much_much_longer_name_than_the_games.o"},
    };
    for (const auto& c : cases) EXPECT_EQ(deepestWrittenPath(c.recipe).native(), c.deepest);
}

}  // namespace
}  // namespace quellmark::builder
