#include "common/text.h"

#include <gtest/gtest.h>

namespace quellmark {
namespace {

TEST(TextTest, ConvertsBetweenUtf8AndUtf16) {
    EXPECT_EQ(utf8ToWide(""), L"");
    EXPECT_EQ(wideToUtf8(L""), "");
    const std::string japanese = "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0 \xF0\x9F\x98\x80";  // "ゲーム 😀"
    EXPECT_EQ(utf8ToWide(japanese), std::wstring(L"\x30B2\x30FC\x30E0 \xD83D\xDE00"));
    EXPECT_EQ(wideToUtf8(utf8ToWide(japanese)), japanese);
    EXPECT_EQ(pathToUtf8(std::filesystem::path(L"C:\\Games\\\x00E9")), "C:\\Games\\\xC3\xA9");
}

TEST(TextTest, InvalidUtf8BecomesReplacementCharacter) {
    EXPECT_EQ(utf8ToWide("a\xFF" "b"), std::wstring(L"a\xFFFD" L"b"));
}

// A sheet an older dumping tool saved in the ANSI code page names its tracks
// in that code page; one saved as UTF-8 stays as it is, whatever the code page.
TEST(TextTest, TextIsUtf8WhenValidElseReadInTheCodePage) {
    const std::string utf8 = "FILE \"Vantor\xC3\xA9l (Track 1).bin\" BINARY";
    const std::string windows1252 = "FILE \"Vantor\xE9l (Track 1).bin\" BINARY";
    EXPECT_EQ(utf8OrCodePageToUtf8(utf8, 1252), utf8);
    EXPECT_EQ(utf8OrCodePageToUtf8(utf8, 932), utf8);
    EXPECT_EQ(utf8OrCodePageToUtf8(windows1252, 1252), utf8);
    EXPECT_EQ(utf8OrCodePageToUtf8("\x82\xA0", 932), "\xE3\x81\x82");  // Shift JIS "あ"
    EXPECT_EQ(utf8OrCodePageToUtf8("", 1252), "");
}

TEST(TextTest, TrimsOnlySpacesTabsAndCarriageReturnsUnlessToldOtherBlanks) {
    EXPECT_EQ(trimBlanks(" \t\r a b \r\t "), "a b");
    EXPECT_EQ(trimBlanks(" \t\r"), "");
    EXPECT_EQ(trimBlanks("\na\v"), "\na\v");
    EXPECT_EQ(trimBlanks("\r\n a \n", " \r\n"), "a");
    EXPECT_EQ(trimBlanks("\ta\r", " "), "\ta\r");
}

TEST(TextTest, SplitsLinesAtLfAndCrLf) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(splitLines(""), Lines{});
    EXPECT_EQ(splitLines("a\r\nb\n"), (Lines{"a", "b"}));
    EXPECT_EQ(splitLines("a\n\nb"), (Lines{"a", "", "b"}));
    EXPECT_EQ(splitLines("a\rb\r"), (Lines{"a\rb"}));  // only the CR before a line end goes
}

}  // namespace
}  // namespace quellmark
