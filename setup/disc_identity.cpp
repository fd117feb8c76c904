#include "setup/disc_identity.h"

#include <sstream>
#include <stdexcept>

#include "common/iso9660.h"
#include "common/text.h"
#include "setup/cue_sheet_reader.h"
#include "setup/merged_sheet.h"

namespace quellmark::setup {
namespace {

std::string trimmed(const std::string& text) { return trimBlanks(text, " \t\r\n"); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

const DiscIdentity& supportedDisc() {
    static const DiscIdentity disc{QUELLMARK_DISC_SIZE, QUELLMARK_DISC_SHA256, QUELLMARK_DISC_TRACKS,
                                   digestList(QUELLMARK_DISC_TRACK_SHA256)};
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
        if (track.mode.empty() || sectorBytesOfMode(track.mode) != iso9660::rawSectorSize ||
            track.indexes.empty() || track.indexes.size() > 2 || !fields.eof()) {
            throw std::invalid_argument("the disc's track layout does not read: " + layout);
        }
        for (size_t i = 0; i < track.indexes.size(); ++i)
            track.indexes[i].number = static_cast<int>(i + 2 - track.indexes.size());
        tracks.push_back(track);
    }
    return tracks;
}

std::vector<uint64_t> discTrackSizes(const DiscIdentity& disc) {
    const std::vector<CueTrack> tracks = discTracks(disc.tracks);
    const uint64_t sectors = disc.size / iso9660::rawSectorSize;
    std::vector<uint64_t> sizes;
    for (size_t i = 0; i < tracks.size(); ++i) {
        const uint64_t first = tracks[i].indexes.front().frame;
        const uint64_t end = i + 1 < tracks.size() ? tracks[i + 1].indexes.front().frame : sectors;
        if (end <= first) throw std::invalid_argument("the disc's track layout does not fit its size: " + disc.tracks);
        sizes.push_back((end - first) * iso9660::rawSectorSize);
    }
    return sizes;
}

std::vector<std::string> digestList(const std::string& text) {
    std::vector<std::string> digests;
    std::istringstream entries(text);
    for (std::string entry; std::getline(entries, entry, ',');) {
        const std::string digest = trimmed(entry);
        if (digest.size() != 64 || digest.find_first_not_of("0123456789abcdef") != std::string::npos) {
            throw std::invalid_argument("not a list of SHA-256 digests: " + text);
        }
        digests.push_back(digest);
    }
    return digests;
}

std::string discSheet(const DiscIdentity& disc, const std::string& imageName) {
    const CueSheet sheet{{CueFile{imageName, "BINARY", discTracks(disc.tracks)}}};
    return mergedCueSheet(sheet, {disc.size / iso9660::rawSectorSize}, imageName);
}

std::optional<std::string> bootProgramOf(const std::string& systemCnf) {
    std::istringstream lines(systemCnf);
    for (std::string line; std::getline(lines, line);) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos || asciiUpper(trimmed(line.substr(0, equals))) != "BOOT") continue;
        // "cdrom:\KQTR_041.70;1", also written "cdrom:KQTR_041.70;1" or with "/".
        std::string path = trimmed(line.substr(equals + 1));
        path = path.substr(0, path.find_first_of(" \t"));
        const size_t nameAt = path.find_last_of(":\\/");
        std::string name = nameAt == std::string::npos ? path : path.substr(nameAt + 1);
        name = name.substr(0, name.find(';'));
        if (!name.empty()) return name;
    }
    return std::nullopt;
}

std::string discCodeOf(const std::string& bootProgram) {
    // Four letters, "_", three digits, ".", two digits.
    const std::string& n = bootProgram;
    const bool coded = n.size() == 11 && isLetter(n[0]) && isLetter(n[1]) && isLetter(n[2]) && isLetter(n[3]) &&
                       n[4] == '_' && isDigit(n[5]) && isDigit(n[6]) && isDigit(n[7]) && n[8] == '.' &&
                       isDigit(n[9]) && isDigit(n[10]);
    if (!coded) return bootProgram;
    return asciiUpper(n.substr(0, 4)) + "-" + n.substr(5, 3) + n.substr(9, 2);
}

bool sameBootProgram(const std::string& a, const std::string& b) { return asciiUpper(a) == asciiUpper(b); }

std::string missingTracksMessage(size_t listed, size_t needed) {
    return "The cue sheet lists " + std::to_string(listed) + (listed == 1 ? " track" : " tracks") +
           " where the supported disc has " + std::to_string(needed) +
           ": tracks of your dump are missing. Dump the whole disc again, every track, with the sheet that names "
           "them all.";
}

std::string partialSectorTrackMessage(const std::string& trackFile) {
    return "The track file " + trackFile +
           " does not end on a whole 2352-byte sector: the dump is incomplete or damaged. Dump your disc again.";
}

}  // namespace quellmark::setup
