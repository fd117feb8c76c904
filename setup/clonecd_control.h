// The CloneCD control file (.ccd): an INI text beside the .img that holds
// every sector of the disc from its first on, 2352 bytes each, and the .sub
// with their subchannel data (not needed: the game reads only the sectors).
// "[CloneCD]" opens it; the "[Entry n]" of point 0xA2 gives the lead-out's
// sector (PLBA), that is the disc's length; each "[TRACK n]" gives its MODE
// (0 audio, 1 and 2 data) and the sectors of its INDEX 0 and INDEX 1.
// Byte-level code: no <windows.h>.
#pragma once

#include <cstdint>
#include <string>

#include "setup/dump_layout.h"

namespace quellmark::setup {

// imageBytes: the size of the .img beside it. Fails with DamagedDescriptor
// or DataFileMismatch.
DumpLayout readCloneCdControl(const std::string& text, uint64_t imageBytes);

}  // namespace quellmark::setup
