// The single-file cue sheet of an imported image. A dump split into one file
// per track becomes one image, the files concatenated in sheet order, so each
// INDEX time moves on by the sectors of the files before its own; tracks,
// modes, flags and gaps stay as they were. REM lines, comments and CD-Text
// are left out: the game reads only where the tracks are. Byte-level code:
// no <windows.h>.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "setup/cue_sheet_reader.h"

namespace quellmark::setup {

// fileSectors holds the sectors of each of the sheet's files, in order;
// imageName is the name the FILE line gives. CR LF line ends, as dumping
// tools write them. Fails with "The cue sheet places track <n> past the end
// of its file <name>." when an index lies beyond its file's sectors.
std::string mergedCueSheet(const CueSheet& sheet, const std::vector<uint64_t>& fileSectors,
                           const std::string& imageName);

}  // namespace quellmark::setup
