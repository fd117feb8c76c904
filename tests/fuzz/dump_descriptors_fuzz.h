// What every reader of a dump's descriptor must give, whatever its input:
// tracks numbered from 1 in order, their indexes rising and inside the
// disc, and runs that lie inside the data file and hold whole sectors.
#pragma once

#include "setup/dump_layout.h"
#include "tests/fuzz/fuzz_support.h"

namespace quellmark::fuzz {

inline uint64_t numberFrom(const uint8_t* data, unsigned width) {
    uint64_t value = 0;
    for (unsigned i = 0; i < width; ++i) value = value << 8 | data[i];
    return value;
}

inline void requireSoundLayout(const setup::DumpLayout& layout, uint64_t dataFileBytes) {
    require(!layout.tracks.empty() && !layout.runs.empty(), "a layout read has tracks and runs");
    uint64_t previous = 0;
    bool first = true;
    for (size_t k = 0; k < layout.tracks.size(); ++k) {
        const setup::CueTrack& track = layout.tracks[k];
        require(track.number == static_cast<int>(k + 1), "tracks are numbered from 1 in order");
        require(!track.indexes.empty() && track.indexes.back().number == 1, "every track has its INDEX 01");
        for (const setup::CueIndex& index : track.indexes) {
            require(first || index.frame > previous, "indexes rise");
            first = false;
            previous = index.frame;
        }
    }
    uint64_t discBytes = 0;
    for (const setup::StoredRun& run : layout.runs) {
        require(run.offset <= dataFileBytes && run.bytes <= dataFileBytes - run.offset, "a run lies inside its file");
        require(run.stride == 0 || run.bytes % run.stride == 0, "a run of sectors holds whole sectors");
        discBytes += run.discBytes();
    }
    require(discBytes == layout.discBytes(), "the disc's bytes are its runs'");
    require(previous < discBytes / setup::rawSectorBytes, "every index lies inside the disc");
}

}  // namespace quellmark::fuzz
