#include "launcher/build_line_parser.h"

#include <gtest/gtest.h>

namespace quellmark::launcher {
namespace {

TEST(ParseBuildLineTest, ReadsProgressAndErrorLines) {
    const std::pair<std::string, std::optional<BuildLine>> cases[] = {
        {"PROGRESS 42 Compiling", BuildLine{42, "Compiling"}},
        {"PROGRESS 13 Translating the game program to C", BuildLine{13, "Translating the game program to C"}},
        {"PROGRESS 50", BuildLine{50, ""}},
        {"PROGRESS 7x Linking", BuildLine{7, "Linking"}},
        {"PROGRESS -5 Back", BuildLine{-5, "Back"}},
        {"PROGRESS +9 Up", BuildLine{9, "Up"}},
        {"PROGRESS Preparing", BuildLine{0, ""}},
        {"PROGRESS 99999999999 Big", BuildLine{2147483647, "Big"}},
        {"  PROGRESS 100 Done \t\r", BuildLine{100, "Done"}},
        {"ERROR The disc image is not the tested release", BuildLine{-1, "The disc image is not the tested release"}},
        {"ERROR  two blanks", BuildLine{-1, " two blanks"}},
        {"ERROR Gr\xc3\xbc\xc3\x9f" "e", BuildLine{-1, "Gr\xc3\xbc\xc3\x9f" "e"}},
        {"progress 10 lower case", std::nullopt},
        {"Error lower case", std::nullopt},
        {"PROGRESS", std::nullopt},
        {"ERROR", std::nullopt},
        {"$ gcc -c unit0.c", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [line, expected] : cases) EXPECT_EQ(parseBuildLine(line), expected) << line;
}

TEST(BuildOutputParserTest, HandlesALineOnceItsLineFeedArrives) {
    BuildOutputParser parser;
    EXPECT_TRUE(parser.feed("PROGRESS 4").empty());
    EXPECT_TRUE(parser.feed("2 Compil").empty());
    EXPECT_EQ(parser.feed("ing\r\nnoise\nERROR Bad\r\nPROGRESS 9"),
              (std::vector<BuildLine>{{42, "Compiling"}, {-1, "Bad"}}));
    EXPECT_EQ(parser.feed("0 Kernel\n\n"), (std::vector<BuildLine>{{90, "Kernel"}}));
}

TEST(BuildOutputParserTest, KeepsOutputWithoutLineFeedPending) {
    BuildOutputParser parser;
    EXPECT_TRUE(parser.feed("ERROR never finished").empty());
    EXPECT_TRUE(parser.feed("").empty());
}

}  // namespace
}  // namespace quellmark::launcher
