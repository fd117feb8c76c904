// Cue sheets as disc dumping tools write them: the single-file sheet of a
// raw data disc image, and the split form, one file per track, that dumps of
// discs with audio tracks come in. Byte-level code: no <windows.h>.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quellmark::testing {

// CR LF line ends, as disc dumping tools write them.
std::string cueSheet(const std::string& imageFileName);

struct SplitTrack {
    std::string fileName;
    std::string mode;            // "MODE2/2352", "AUDIO"
    uint32_t indexZeroFrames = 0;  // > 0: INDEX 00 at the file's start, INDEX 01 this many frames on
    uint32_t pregapFrames = 0;     // > 0: a PREGAP of this many frames (not stored in the file)
};

// One FILE line per track, tracks numbered from 01.
std::string splitCueSheet(const std::vector<SplitTrack>& tracks);

}  // namespace quellmark::testing
