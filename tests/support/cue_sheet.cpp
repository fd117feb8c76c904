#include "tests/support/cue_sheet.h"

namespace quellmark::testing {

std::string cueSheet(const std::string& imageFileName) {
    return "FILE \"" + imageFileName + "\" BINARY\r\n  TRACK 01 MODE2/2352\r\n    INDEX 01 00:00:00\r\n";
}

}  // namespace quellmark::testing
