#include "setup/cue_sheet_reader.h"

#include <gtest/gtest.h>

#include "setup/import_error.h"
#include "tests/support/cue_sheet.h"
#include "tests/support/error_message.h"

namespace quellmark::setup {
namespace {

using testing::errorMessage;

TEST(CueSheetReaderTest, ReadsTheSheetADumperWritesForOneImage) {
    const CueSheet sheet = readCueSheet(testing::cueSheet("Quellmark (USA).bin"));
    ASSERT_EQ(sheet.files.size(), 1u);
    EXPECT_EQ(sheet.files[0].name, "Quellmark (USA).bin");
    EXPECT_EQ(sheet.files[0].type, "BINARY");
    ASSERT_EQ(sheet.files[0].tracks.size(), 1u);
    EXPECT_EQ(sheet.files[0].tracks[0].number, 1);
    EXPECT_EQ(sheet.files[0].tracks[0].mode, "MODE2/2352");
    ASSERT_EQ(sheet.files[0].tracks[0].indexes.size(), 1u);
    EXPECT_EQ(sheet.files[0].tracks[0].indexes[0].number, 1);
    EXPECT_EQ(sheet.files[0].tracks[0].indexes[0].frame, 0u);
}

TEST(CueSheetReaderTest, ReadsSplitTracksWithGapsAndIndexZero) {
    const CueSheet sheet = readCueSheet(testing::splitCueSheet(
        {{"Track 1.bin", "MODE2/2352"}, {"Track 2.bin", "AUDIO", 150}, {"Track 3.bin", "AUDIO", 0, 150}}));
    ASSERT_EQ(sheet.files.size(), 3u);
    const CueTrack& second = sheet.files[1].tracks.at(0);
    EXPECT_EQ(second.number, 2);
    EXPECT_EQ(second.mode, "AUDIO");
    ASSERT_EQ(second.indexes.size(), 2u);
    EXPECT_EQ(second.indexes[0].number, 0);
    EXPECT_EQ(second.indexes[1].frame, 150u);
    const CueTrack& third = sheet.files[2].tracks.at(0);
    EXPECT_EQ(third.pregap, std::optional<uint32_t>(150));
    EXPECT_EQ(third.postgap, std::nullopt);
}

// What different tools write: letter case, bare names (with blanks), line
// ends, a byte-order mark, comments and CD-Text lines.
TEST(CueSheetReaderTest, TakesEveryWayToolsWriteTheSameSheet) {
    struct Case {
        const char* text;
        const char* name;
    };
    const Case cases[] = {
        {"file \"a b.bin\" binary\ntrack 01 mode2/2352\nindex 01 00:00:00\n", "a b.bin"},
        {"FILE game.bin BINARY\r\n  TRACK 1 MODE2/2352\r\n    INDEX 1 00:00:00", "game.bin"},
        {"FILE my game.bin BINARY\rTRACK 01 MODE2/2352\rINDEX 01 00:00:00\r", "my game.bin"},
        {"\xEF\xBB\xBFREM GENRE Game\r\n; a comment\r\n# another\r\n// and one more\r\nCATALOG 0000000000000\r\n"
         "TITLE \"Quellmark\"\r\nPERFORMER \"x\"\r\n\r\nFILE \"Caf\xC3\xA9 'Ed.' (USA).bin\" BINARY\r\n"
         "  TRACK 01 MODE2/2352\r\n    TITLE \"t\"\r\n    ISRC ABCDE1234567\r\n    INDEX 01 00:00:00\r\n",
         "Caf\xC3\xA9 'Ed.' (USA).bin"},
        {"\tFILE\t\"tab.bin\"\tBINARY\t\n\tTRACK 01 MODE2/2352\n\tINDEX 01 00:00:00\n", "tab.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CueSheet sheet;
        ASSERT_EQ(errorMessage([&] { sheet = readCueSheet(c.text); }), "(no error)");
        ASSERT_EQ(sheet.files.size(), 1u);
        EXPECT_EQ(sheet.files[0].name, c.name);
        EXPECT_EQ(sheet.files[0].tracks.at(0).mode, "MODE2/2352");
    }
}

TEST(CueSheetReaderTest, KeepsFlagsPregapAndPostgap) {
    const CueSheet sheet = readCueSheet(
        "FILE \"a.bin\" BINARY\n TRACK 01 AUDIO\n  FLAGS dcp PRE\n  PREGAP 00:02:00\n  INDEX 00 00:00:00\n"
        "  INDEX 01 00:01:74\n  POSTGAP 01:00:00\n");
    const CueTrack& track = sheet.files.at(0).tracks.at(0);
    EXPECT_EQ(track.flags, "DCP PRE");
    EXPECT_EQ(track.pregap, std::optional<uint32_t>(150));
    EXPECT_EQ(track.postgap, std::optional<uint32_t>(4500));
    EXPECT_EQ(track.indexes.at(1).frame, 149u);
}

TEST(CueSheetReaderTest, RefusesWhatItCannotMakeSenseOfNamingTheLine) {
    const std::string file = "FILE \"a.bin\" BINARY\n";
    const std::string track = "  TRACK 01 MODE2/2352\n";
    const std::string index = "    INDEX 01 00:00:00\n";
    struct Case {
        std::string text;
        std::string message;
    };
    const std::string prefix = "The cue sheet cannot be read at line ";
    const Case cases[] = {
        {"garbage line\n" + file + track + index, prefix + "1: garbage line"},
        {file + track + "\x01\x02 binary\n" + index, prefix + "3: ?? binary"},
        {track + index, prefix + "1: TRACK 01 MODE2/2352"},
        {file + track + "    INDEX 01 00:60:00\n", prefix + "3: INDEX 01 00:60:00"},
        {file + track + "    INDEX 01 00:00:75\n", prefix + "3: INDEX 01 00:00:75"},
        {file + track + "    INDEX 01 0:0:0\n", prefix + "3: INDEX 01 0:0:0"},
        {file + "  TRACK 01 MODE3/2352\n" + index, prefix + "2: TRACK 01 MODE3/2352"},
        {file + "  TRACK 00 AUDIO\n" + index, prefix + "2: TRACK 00 AUDIO"},
        {file + track + index + "  TRACK 01 AUDIO\n" + index, prefix + "4: TRACK 01 AUDIO"},
        {file + track + "    INDEX 00 00:00:00\n  TRACK 02 AUDIO\n" + index,
         prefix + "2: TRACK 01 MODE2/2352 (no INDEX 01)"},
        {file + track + "    INDEX 01 00:02:00\n    INDEX 02 00:01:00\n", prefix + "4: INDEX 02 00:01:00"},
        {file + track + index + "    PREGAP 00:02:00\n", prefix + "4: PREGAP 00:02:00"},
        {file + track + "    POSTGAP 00:02:00\n" + index, prefix + "3: POSTGAP 00:02:00"},
        {"FILE \"a.bin\" ISO\n" + track + index, prefix + "1: FILE \"a.bin\" ISO"},
        {"FILE \"a.bin\n" + track + index, prefix + "1: FILE \"a.bin"},
        {"FILE a.bin\n" + track + index, prefix + "1: FILE a.bin"},
        {"FILE \"a.bin\" BINARY\nFILE \"b.bin\" BINARY\n" + track + index, prefix + "1: FILE \"a.bin\" BINARY"},
        {file + track + index + "REM\nFILE \"b.bin\" BINARY\n; no track follows\n", prefix + "5: FILE \"b.bin\" BINARY"},
        {file + track + index + "  FLAGS LOUD\n", prefix + "4: FLAGS LOUD"},
        {"", "The cue sheet names no track."},
        {"REM only\r\n", "The cue sheet names no track."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            readCueSheet(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const ImportError& error) {
            EXPECT_EQ(error.what(), c.message);
            EXPECT_EQ(error.exit(), ImportExit::FormNotImportable);
        }
    }
}

TEST(CueSheetReaderTest, ShowsALongLineCutShort) {
    const std::string line(200, 'x');
    EXPECT_EQ(errorMessage([&] { readCueSheet(line); }),
              "The cue sheet cannot be read at line 1: " + std::string(80, 'x') + "...");
}

TEST(CueSheetReaderTest, IsBoundedInSizeAndTracks) {
    std::string large = testing::cueSheet("a.bin");
    large += std::string(maxCueSheetBytes - large.size(), '\n');
    EXPECT_EQ(errorMessage([&] { readCueSheet(large); }), "(no error)");
    large += "\n";
    EXPECT_EQ(errorMessage([&] { readCueSheet(large); }),
              "The cue sheet is larger than 64 KiB; it is not the sheet of a disc dump.");

    std::vector<testing::SplitTrack> tracks(99, {"t.bin", "AUDIO"});
    EXPECT_EQ(errorMessage([&] { readCueSheet(testing::splitCueSheet(tracks)); }), "(no error)");
    EXPECT_EQ(errorMessage([&] { readCueSheet(testing::splitCueSheet(tracks) + "  TRACK 99 AUDIO\n"); }),
              "The cue sheet has more than 99 tracks.");
}

TEST(CueSheetReaderTest, TellsTheBytesOfEachModeAndWritesTimes) {
    EXPECT_EQ(sectorBytesOfMode("MODE2/2352"), 2352u);
    EXPECT_EQ(sectorBytesOfMode("AUDIO"), 2352u);
    EXPECT_EQ(sectorBytesOfMode("MODE1/2048"), 2048u);
    EXPECT_EQ(sectorBytesOfMode("MODE2/2336"), 2336u);
    EXPECT_EQ(sectorBytesOfMode("mode2/2352"), 0u);
    EXPECT_EQ(sheetTime(0), "00:00:00");
    EXPECT_EQ(sheetTime(4500 * 79 + 75 * 59 + 74), "79:59:74");
}

}  // namespace
}  // namespace quellmark::setup
