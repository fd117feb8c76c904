#include "builder/build_log.h"

#include <gtest/gtest.h>

#include "common/files.h"
#include "tests/support/test_folder.h"

namespace quellmark::builder {
namespace {

TEST(StepProgressTest, PlacesAStepsProgressWithinItsRange) {
    BuildLog log;
    struct Case {
        int32_t first, last;
        uint64_t done, total;
        int32_t percent;
    };
    const Case cases[] = {
        {1, 9, 0, 700 << 20, 1},           // disc check: 1 to 9
        {1, 9, 700 << 20, 700 << 20, 9},
        {1, 9, 5, 0, 41},                  // a size that cannot be read counts as one byte
        {20, 70, 0, 24, 20},               // compile: 20 + 50 x done / total, rounded down
        {20, 70, 12, 24, 45},
        {20, 70, 23, 24, 67},
        {20, 70, 24, 24, 70},
        {20, 70, 1, 0, 70},                // no units at all
        {76, 86, 5, 10, 81},               // first start: elapsed of the time limit
        {76, 86, 3, 2147483647, 76},
        {91, 94, 0, 1, 91},                // kernel code: one range width per compiler run
        {91, 94, 2, 1, 97},
        {10, 10, 1, 1, 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StepProgress(log, c.first, c.last).percentAt(c.done, c.total), c.percent)
            << c.first << "-" << c.last << " " << c.done << "/" << c.total;
    }
}

TEST(StepProgressTest, ReportsTheStartAndEndOfItsRangeIntoTheLog) {
    testing::TestFolder folder;
    BuildLog log;
    log.open(folder / L"build.log");
    const StepProgress recompile(log, 13, 17);
    recompile.reportStart("Translating the game program to C");
    recompile.reportEnd("Checking the translation");
    EXPECT_EQ(readFileBytes(folder / L"build.log"),
              "== 13% Translating the game program to C\r\n== 17% Checking the translation\r\n");
}

}  // namespace
}  // namespace quellmark::builder
