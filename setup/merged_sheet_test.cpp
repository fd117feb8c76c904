#include "setup/merged_sheet.h"

#include <gtest/gtest.h>

#include "tests/support/cue_sheet.h"
#include "tests/support/error_message.h"

namespace quellmark::setup {
namespace {

TEST(MergedSheetTest, ASingleImageKeepsTheSheetItsDumperWrote) {
    const CueSheet sheet = readCueSheet(testing::cueSheet("Quellmark (USA).bin"));
    EXPECT_EQ(mergedCueSheet(sheet, {2048}, "Quellmark.bin"), testing::cueSheet("Quellmark.bin"));
}

TEST(MergedSheetTest, ShiftsEachIndexByTheSectorsOfTheFilesBefore) {
    const CueSheet sheet = readCueSheet(testing::splitCueSheet(
        {{"Track 1.bin", "MODE2/2352"}, {"Track 2.bin", "AUDIO", 150}, {"Track 3.bin", "AUDIO", 150, 75}}));
    EXPECT_EQ(mergedCueSheet(sheet, {1800, 4575, 200}, "Quellmark.bin"),
              "FILE \"Quellmark.bin\" BINARY\r\n"
              "  TRACK 01 MODE2/2352\r\n"
              "    INDEX 01 00:00:00\r\n"
              "  TRACK 02 AUDIO\r\n"
              "    INDEX 00 00:24:00\r\n"   // 1800 sectors
              "    INDEX 01 00:26:00\r\n"   // 1800 + 150
              "  TRACK 03 AUDIO\r\n"
              "    PREGAP 00:01:00\r\n"     // not in any file: not shifted
              "    INDEX 00 01:25:00\r\n"   // 1800 + 4575 = 6375
              "    INDEX 01 01:27:00\r\n");
}

TEST(MergedSheetTest, KeepsTracksOfOneFileAndFlagsAndPostgap) {
    const CueSheet sheet = readCueSheet(
        "REM dumped\nFILE \"a.bin\" BINARY\n TRACK 01 MODE2/2352\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n"
        "  FLAGS DCP\n  INDEX 00 10:00:00\n  INDEX 01 10:02:00\n  POSTGAP 00:02:00\n"
        "FILE \"b.bin\" BINARY\n TRACK 03 AUDIO\n  INDEX 01 00:00:00\n");
    EXPECT_EQ(mergedCueSheet(sheet, {50000, 10}, "Quellmark.bin"),
              "FILE \"Quellmark.bin\" BINARY\r\n"
              "  TRACK 01 MODE2/2352\r\n"
              "    INDEX 01 00:00:00\r\n"
              "  TRACK 02 AUDIO\r\n"
              "    FLAGS DCP\r\n"
              "    INDEX 00 10:00:00\r\n"
              "    INDEX 01 10:02:00\r\n"
              "    POSTGAP 00:02:00\r\n"
              "  TRACK 03 AUDIO\r\n"
              "    INDEX 01 11:06:50\r\n");  // 50000 sectors
}

TEST(MergedSheetTest, RefusesAnIndexPastTheEndOfItsFile) {
    const CueSheet sheet = readCueSheet(testing::splitCueSheet({{"a.bin", "MODE2/2352"}, {"b.bin", "AUDIO", 150}}));
    EXPECT_EQ(testing::errorMessage([&] { mergedCueSheet(sheet, {10, 150}, "Quellmark.bin"); }),
              "The cue sheet places track 2 past the end of its file b.bin.");
    EXPECT_EQ(testing::errorMessage([&] { mergedCueSheet(sheet, {10, 151}, "Quellmark.bin"); }), "(no error)");
}

}  // namespace
}  // namespace quellmark::setup
