// The identity of a disc image (its size and SHA-256, and for the supported
// disc its track layout) and what the import tells the player when a dump of
// the right form is not the supported disc: both figures found against both
// needed, and the likely cause. Byte-level code: no <windows.h>.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "setup/cue_sheet_reader.h"

namespace quellmark::setup {

struct DiscIdentity {
    uint64_t size = 0;   // bytes
    std::string sha256;  // 64 lower-case hex digits
    // Where its tracks lie, as fixed as its bytes: tracks separated by ",",
    // each its mode and the sector of its INDEX 01, or of its INDEX 00 and
    // INDEX 01 ("MODE2/2352 0, AUDIO 1598 1748"). Empty: one data track.
    std::string tracks = {};

    bool operator==(const DiscIdentity&) const = default;
};

// The disc this program was built for (the size and SHA-256 the launcher
// checks too).
const DiscIdentity& supportedDisc();

// The tracks of a layout as above; fails with std::invalid_argument on a
// layout that does not read so (a fault of the build's configuration).
std::vector<CueTrack> discTracks(const std::string& layout);
// The sheet of the disc as one image of that name: its own layout, whatever
// the dump's sheet said.
std::string discSheet(const DiscIdentity& disc, const std::string& imageName);
// A dump whose sheet lists fewer tracks than the disc has.
std::string missingTracksMessage(size_t listed, size_t needed);

std::string notTheSupportedDiscMessage(const DiscIdentity& found, const DiscIdentity& needed);
// A track file other than the last that does not end on a sector boundary:
// the tracks after it would start inside a sector.
std::string partialSectorTrackMessage(const std::string& trackFile, uint64_t size);

}  // namespace quellmark::setup
