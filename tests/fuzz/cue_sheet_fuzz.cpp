// The disc import's cue sheet reader and the merged sheet it writes. For
// every sheet the reader takes, the merged single-file sheet (each file given
// room for its indexes, plus a few sectors picked by the first input byte)
// must read back to the same tracks, modes, flags and gaps, its index times
// moved by exactly the sectors of the files before.
#include "setup/cue_sheet_reader.h"
#include "setup/merged_sheet.h"
#include "tests/fuzz/fuzz_support.h"

using namespace quellmark;
using namespace quellmark::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint64_t spare = data[0] % 5;
    setup::CueSheet sheet;
    if (!accepts([&] { sheet = setup::readCueSheet(bytesOf(data + 1, size - 1)); })) return 0;

    std::vector<uint64_t> fileSectors;
    for (const setup::CueFile& file : sheet.files) {
        require(!file.tracks.empty(), "every file of a sheet read has a track");
        fileSectors.push_back(file.tracks.back().indexes.back().frame + 1 + spare);
    }
    const std::string merged = setup::mergedCueSheet(sheet, fileSectors, "Quellmark.bin");
    const setup::CueSheet back = setup::readCueSheet(merged);
    require(back.files.size() == 1 && back.files[0].name == "Quellmark.bin" && back.files[0].type == "BINARY",
            "the merged sheet names one binary image");
    size_t at = 0;
    uint64_t before = 0;
    for (size_t i = 0; i < sheet.files.size(); ++i) {
        for (const setup::CueTrack& track : sheet.files[i].tracks) {
            require(at < back.files[0].tracks.size(), "the merged sheet keeps every track");
            const setup::CueTrack& moved = back.files[0].tracks[at++];
            require(moved.number == track.number && moved.mode == track.mode && moved.flags == track.flags &&
                        moved.pregap == track.pregap && moved.postgap == track.postgap,
                    "a track keeps its number, mode, flags and gaps");
            require(moved.indexes.size() == track.indexes.size(), "a track keeps its indexes");
            for (size_t k = 0; k < track.indexes.size(); ++k) {
                require(moved.indexes[k].number == track.indexes[k].number &&
                            moved.indexes[k].frame == before + track.indexes[k].frame,
                        "an index moves by the sectors of the files before it");
            }
        }
        before += fileSectors[i];
    }
    require(at == back.files[0].tracks.size(), "the merged sheet adds no track");
    return 0;
}
