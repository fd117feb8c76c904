/*
 * Checks the line-file functions against real files in a test folder and against line lists built
 * in memory. The first two tests go through the disk, covering line endings and the byte-order
 * mark in both directions. The other three call the section, key and value functions directly on
 * lists, so their expectations are plain indices, strings and whole lists.
 */
#include "launcher/settings/line_file.h"

#include <gtest/gtest.h>

#include "common/files.h"
#include "tests/support/test_folder.h"

namespace quellmark::launcher {
namespace {

using testing::TestFolder;

TEST(LineFileTest, ReadsLinesOfAnyEndingAndWritesBareLineFeeds) {
    TestFolder folder;
    const std::pair<std::string, LineFile> cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\n\n", {"a", ""}},
        {"\n", {""}},
        {"a\r\r\nb\r", {"a\r", "b"}},
        {" x = 1 \n", {" x = 1 "}},
    };
    // Each round overwrites the same file, so a case sees only its own bytes.
    for (const auto& [bytes, lines] : cases) {
        writeFileAtomic(folder / L"file.ini", bytes);
        EXPECT_EQ(readLines(folder / L"file.ini"), lines) << bytes;
    }

    EXPECT_TRUE(readLines(folder / L"missing.ini").empty());
    // The folder itself exists but is not a regular file, so it reads as no lines instead of
    // throwing.
    EXPECT_TRUE(readLines(folder.path()).empty());

    writeLines(folder / L"out.ini", {"a", "", "b = 1"});
    EXPECT_EQ(readFileBytes(folder / L"out.ini"), "a\n\nb = 1\n");
    writeLines(folder / L"empty.ini", {});
    EXPECT_EQ(readFileBytes(folder / L"empty.ini"), "");
}

TEST(LineFileTest, ByteOrderMarkIsKeptApartFromTheFirstLineAndWrittenBack) {
    TestFolder folder;
    const std::string mark = "\xEF\xBB\xBF";
    struct Case {
        std::string bytes;
        LineFile lines;
        bool byteOrderMark;
        std::string written;
    };
    // A mark with nothing after it gives no lines, because reading starts at the end of the bytes.
    // Two of the three mark bytes are ordinary text and stay in the first line.
    const Case cases[] = {
        {mark + "[player1]\r\nup = W\r\n", {"[player1]", "up = W"}, true, mark + "[player1]\nup = W\n"},
        {mark, {}, true, mark},
        {mark + mark + "x\n", {mark + "x"}, true, mark + mark + "x\n"},  // only the first mark is one
        {"x\n" + mark + "\n", {"x", mark}, false, "x\n" + mark + "\n"},
        {"\xEF\xBB[s]\n", {"\xEF\xBB[s]"}, false, "\xEF\xBB[s]\n"},
    };
    for (const Case& c : cases) {
        writeFileAtomic(folder / L"file.ini", c.bytes);
        const LineFile lines = readLines(folder / L"file.ini");
        EXPECT_EQ(lines, c.lines) << c.bytes;
        // Comparing two LineFile objects uses the vector's equality, which looks at the lines
        // alone, so the flag needs its own check.
        EXPECT_EQ(lines.byteOrderMark, c.byteOrderMark) << c.bytes;
        writeLines(folder / L"file.ini", lines);
        EXPECT_EQ(readFileBytes(folder / L"file.ini"), c.written);
    }

    // The first section is found and edited, not appended a second time.
    writeFileAtomic(folder / L"file.ini", mark + "[video]\r\nfullscreen = 1\r\n");
    // If the mark stayed in the first line, that line would not equal "[video]"; the lookup would
    // fail and setIniValue would add a second section at the end.
    LineFile edited = readLines(folder / L"file.ini");
    EXPECT_EQ(getIniValue(edited, "video", "fullscreen"), "1");
    setIniValue(edited, "video", "fullscreen", "0");
    writeLines(folder / L"file.ini", edited);
    EXPECT_EQ(readFileBytes(folder / L"file.ini"), mark + "[video]\nfullscreen = 0\n");
}

TEST(LineFileTest, FindsSectionsAndKeyLines) {
    const LineFile lines = {"top = 0", " [video] ", "a = 1", "", "  [audio]", "b = 2", "[video]", "a = 9"};
    const auto video = findSectionBody(lines, "video");
    ASSERT_TRUE(video.has_value());
    // The header is at index 1, so the body starts at 2. It ends at 4, the indented "[audio]"
    // header, and the blank line at 3 belongs to it. The second "[video]" at 6 plays no part.
    EXPECT_EQ(video->begin, 2u);
    EXPECT_EQ(video->end, 4u);
    const auto audio = findSectionBody(lines, "audio");
    ASSERT_TRUE(audio.has_value());
    EXPECT_EQ(audio->begin, 5u);
    EXPECT_EQ(audio->end, 6u);
    EXPECT_FALSE(findSectionBody(lines, "Video").has_value());

    EXPECT_TRUE(lineHasKey("   fps = 1", "fps"));
    EXPECT_TRUE(lineHasKey("fps=1", "fps"));
    EXPECT_TRUE(lineHasKey("fps \t =", "fps"));
    EXPECT_FALSE(lineHasKey("fpsx = 1", "fps"));
    EXPECT_FALSE(lineHasKey("# fps = 1", "fps"));
    EXPECT_FALSE(lineHasKey("fps", "fps"));
}

TEST(LineFileTest, ReadsValuesFromTheFirstSectionOfThatName) {
    const LineFile lines = {
        "[settings]", "   filter = \"bilinear\"", "fpsx = 7", "fps = 1", "fps = 2", "empty =", "quote = \"",
        "pair = a=b", "[other]", "x = 3", "[settings]", "late = 4",
    };
    // "empty" has a key line and gives an empty string, while a key without a line gives no value.
    // "pair" is split at its first equals sign only, and "late" sits in the second "[settings]",
    // which is not searched.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"filter", "bilinear"}, {"fps", "1"},    {"empty", ""},           {"quote", "\""},
        {"pair", "a=b"},        {"x", std::nullopt}, {"late", std::nullopt}, {"missing", std::nullopt},
    };
    for (const auto& [key, value] : cases) EXPECT_EQ(getIniValue(lines, "settings", key), value) << key;
    EXPECT_EQ(getIniValue(lines, "other", "x"), "3");
    EXPECT_EQ(getIniValue(lines, "absent", "x"), std::nullopt);
}

TEST(LineFileTest, SetsKeyLinesWhereTheyBelong) {
    struct Case {
        LineFile before;
        LineFile after;
    };
    const Case cases[] = {
        // Replaced in place, indentation and trailing comment dropped.
        {{"[s]", "   fps = 1 # on", "fpsx = 1"}, {"[s]", "fps = 9", "fpsx = 1"}},
        // Inserted after the last line with content, before the blank lines that close the section.
        {{"[s]", "a = 1", "", "", "[t]", "b = 2"}, {"[s]", "a = 1", "fps = 9", "", "", "[t]", "b = 2"}},
        // An empty or blank body gets the line right after the header.
        {{"[s]", "", "[t]"}, {"[s]", "fps = 9", "", "[t]"}},
        {{"[s]"}, {"[s]", "fps = 9"}},
        // A missing section is appended after one empty line, unless the file already ends blank.
        {{"# comment"}, {"# comment", "", "[s]", "fps = 9"}},
        {{"# comment", "  "}, {"# comment", "  ", "[s]", "fps = 9"}},
        {{}, {"[s]", "fps = 9"}},
        // Only the first section of that name is edited.
        {{"[s]", "a = 1", "[s]", "fps = 1"}, {"[s]", "a = 1", "fps = 9", "[s]", "fps = 1"}},
    };
    for (const auto& [before, after] : cases) {
        // Works on a copy because setIniValue edits in place, and the untouched list is printed
        // when a case fails.
        LineFile lines = before;
        setIniValue(lines, "s", "fps", "9");
        EXPECT_EQ(lines, after) << ::testing::PrintToString(before);
    }
}

}  // namespace
}  // namespace quellmark::launcher
