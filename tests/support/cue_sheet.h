// The cue sheet that accompanies a raw single-track data disc image.
#pragma once

#include <string>

namespace quellmark::testing {

// CR LF line ends, as disc dumping tools write them.
std::string cueSheet(const std::string& imageFileName);

}  // namespace quellmark::testing
