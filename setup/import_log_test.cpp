#include "setup/import_log.h"

#include <gtest/gtest.h>

#include "tests/support/test_folder.h"

namespace quellmark::setup {
namespace {

// The installer shows the last refusal of the log, as the player reads it.
TEST(ImportLogTest, TheLastErrorLineIsTheRefusal) {
    testing::TestFolder folder;
    EXPECT_EQ(lastImportError(folder.path()), "");
    {
        ImportLog log(folder.path());
        log.write("PROGRESS 0 Reading your dump");
        log.write("ERROR The first refusal");
        log.write("The sheet names Vantor\xc3\xa9l.bin");
        log.write("ERROR The cue sheet names a track file that is missing: Vantor\xc3\xa9l.bin.");
        log.write("PROGRESS 100 done");
    }
    EXPECT_EQ(lastImportError(folder.path()), "The cue sheet names a track file that is missing: Vantor\xc3\xa9l.bin.");
    { ImportLog restarted(folder.path()); }
    EXPECT_EQ(lastImportError(folder.path()), "");
}

}  // namespace
}  // namespace quellmark::setup
