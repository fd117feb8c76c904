#include "setup/disc_identity.h"

#include <sstream>
#include <stdexcept>

#include "setup/cue_sheet_reader.h"
#include "setup/merged_sheet.h"

namespace quellmark::setup {
namespace {

// Twelve hex digits tell two dumps apart and fit in a sentence.
std::string shortDigest(const std::string& sha256) { return sha256.substr(0, 12); }

std::string figures(const DiscIdentity& disc) {
    return std::to_string(disc.size) + " bytes, SHA-256 " + shortDigest(disc.sha256);
}

}  // namespace

const DiscIdentity& supportedDisc() {
    static const DiscIdentity disc{QUELLMARK_DISC_SIZE, QUELLMARK_DISC_SHA256, QUELLMARK_DISC_TRACKS};
    return disc;
}

std::vector<CueTrack> discTracks(const std::string& layout) {
    std::vector<CueTrack> tracks;
    std::istringstream entries(layout.empty() ? std::string("MODE2/2352 0") : layout);
    for (std::string entry; std::getline(entries, entry, ',');) {
        std::istringstream fields(entry);
        CueTrack track;
        track.number = static_cast<int>(tracks.size()) + 1;
        fields >> track.mode;
        for (uint32_t sector = 0; fields >> sector;) track.indexes.push_back({0, sector});
        if (track.mode.empty() || sectorBytesOfMode(track.mode) != rawSectorBytes || track.indexes.empty() ||
            track.indexes.size() > 2 || !fields.eof()) {
            throw std::invalid_argument("the disc's track layout does not read: " + layout);
        }
        for (size_t i = 0; i < track.indexes.size(); ++i)
            track.indexes[i].number = static_cast<int>(i + 2 - track.indexes.size());
        tracks.push_back(track);
    }
    return tracks;
}

std::string discSheet(const DiscIdentity& disc, const std::string& imageName) {
    const CueSheet sheet{{CueFile{imageName, "BINARY", discTracks(disc.tracks)}}};
    return mergedCueSheet(sheet, {disc.size / rawSectorBytes}, imageName);
}

std::string missingTracksMessage(size_t listed, size_t needed) {
    return "The cue sheet lists " + std::to_string(listed) + (listed == 1 ? " track" : " tracks") +
           " where the supported disc has " + std::to_string(needed) +
           ": tracks of your dump are missing. Dump the whole disc again, every track, with the sheet that names "
           "them all.";
}

std::string notTheSupportedDiscMessage(const DiscIdentity& found, const DiscIdentity& needed) {
    std::string message =
        "This dump is not the supported disc: found " + figures(found) + ", needed " + figures(needed) + ". ";
    if (found.size == needed.size) {
        return message + "The size is right but the content differs: the dump is damaged or modified. Dump your "
                         "disc again.";
    }
    if (found.size % rawSectorBytes != 0) {
        return message + "Its size is not a whole number of 2352-byte sectors: the dump is incomplete or damaged. "
                         "Dump your disc again.";
    }
    return message + "It has " + std::to_string(found.size / rawSectorBytes) + " sectors where the supported disc has " +
           std::to_string(needed.size / rawSectorBytes) +
           ": it is another release, region or revision. The supported one is the Quellmark USA release KQTR-04170.";
}

std::string partialSectorTrackMessage(const std::string& trackFile, uint64_t size) {
    return "The track file " + trackFile + " is " + std::to_string(size) +
           " bytes, not a whole number of 2352-byte sectors: the dump is incomplete or damaged. Dump your disc again.";
}

}  // namespace quellmark::setup
