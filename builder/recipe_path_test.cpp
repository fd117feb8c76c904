#include "builder/recipe_path.h"

#include <gtest/gtest.h>

#include "tests/support/error_message.h"

namespace quellmark::builder {
namespace {

using testing::errorMessage;

TEST(RecipePathTest, NamesInsideTheFolderPass) {
    const std::pair<std::string, std::wstring> cases[] = {
        {"quellmark_00.c", L"quellmark_00.c"},
        {"sub\\dir/file.o", L"sub\\dir/file.o"},
        {".\\a\\.\\b", L".\\a\\.\\b"},
        {"a..b\\..c", L"a..b\\..c"},
        {"kernel\xE3\x81\xA6.dll", L"kernel\u3066.dll"},
        {"trailing\\", L"trailing\\"},
    };
    for (const auto& [value, path] : cases) {
        std::filesystem::path result;
        EXPECT_EQ(errorMessage([&] { result = recipeRelativePath(value); }), "(no error)") << value;
        EXPECT_EQ(result.native(), path) << value;
    }
}

TEST(RecipePathTest, NamesThatCouldLeaveTheFolderFail) {
    const std::string cases[] = {
        "C:\\x", "c:/x", "C:x", "\\x", "/x", "\\\\server\\share\\x", "\\\\?\\C:\\x",
        "..", "..\\x", "../x", "a\\..\\..\\x", "a/..", "...\\x", ".. \\x", "a\\. .\\x",
    };
    for (const std::string& value : cases) {
        EXPECT_EQ(errorMessage([&] { recipeRelativePath(value); }), "Invalid path in recipe: " + value) << value;
    }
}

}  // namespace
}  // namespace quellmark::builder
