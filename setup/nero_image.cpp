#include "setup/nero_image.h"

#include <algorithm>
#include <cstdint>

namespace quellmark::setup {
namespace {

constexpr uint64_t daoHeaderBytes = 22;
constexpr int maxNeroChunks = 4096;

std::string neroTrackMode(uint64_t mode) {
    switch (mode) {
        case 0x07:  // audio
        case 0x10:  // audio with subchannel data
            return "AUDIO";
        case 0x05:  // Mode 1, raw
        case 0x0F:  // Mode 1, raw with subchannel data
            return "MODE1/2352";
        default: return "MODE2/2352";
    }
}

// The chunk data of the disc-at-once chunk, and whether its offsets are 64-bit.
std::string daoChunk(const std::string& tail, uint64_t tailStart, uint64_t chainAt, uint64_t chainEnd, bool& wide) {
    uint64_t at = chainAt;
    for (int chunk = 0; chunk < maxNeroChunks && at < chainEnd; ++chunk) {
        if (chainEnd - at < 8) throw DamagedDescriptor("a chunk is cut off by the footer");
        const std::string name = tail.substr(static_cast<size_t>(at - tailStart), 4);
        const uint64_t size = bigEndianAt(tail, at - tailStart + 4, 4);
        if (size > chainEnd - at - 8) throw DamagedDescriptor("chunk " + name + " runs past the footer");
        if (name == "DAOX" || name == "DAOI") {
            wide = name == "DAOX";
            return tail.substr(static_cast<size_t>(at - tailStart + 8), static_cast<size_t>(size));
        }
        if (name == "END!") break;
        at += 8 + size;
    }
    throw DamagedDescriptor("no DAOX or DAOI chunk");
}

}  // namespace

DumpLayout readNeroImage(const std::string& tail, uint64_t fileBytes) {
    if (tail.size() > fileBytes || tail.size() < 8) throw DamagedDescriptor("too short for a footer");
    const uint64_t tailStart = fileBytes - tail.size();
    uint64_t chainAt = 0;
    uint64_t footerBytes = 0;
    if (tail.size() >= 12 && tail.compare(tail.size() - 12, 4, "NER5") == 0) {
        chainAt = bigEndianAt(tail, tail.size() - 8, 8);
        footerBytes = 12;
    } else if (tail.compare(tail.size() - 8, 4, "NERO") == 0) {
        chainAt = bigEndianAt(tail, tail.size() - 4, 4);
        footerBytes = 8;
    } else {
        throw DamagedDescriptor("no NER5 or NERO footer");
    }
    const uint64_t chainEnd = fileBytes - footerBytes;
    if (chainAt < tailStart || chainAt >= chainEnd) {
        throw DamagedDescriptor("the footer points to " + std::to_string(chainAt) + ", outside the chunk list's reach");
    }
    bool wide = false;
    const std::string dao = daoChunk(tail, tailStart, chainAt, chainEnd, wide);
    const unsigned width = wide ? 8 : 4;
    const uint64_t blockBytes = 18 + 3ull * width;
    const uint64_t firstTrack = bigEndianAt(dao, 20, 1);
    const uint64_t lastTrack = bigEndianAt(dao, 21, 1);
    if (firstTrack != 1 || lastTrack < firstTrack || lastTrack > static_cast<uint64_t>(maxTracks)) {
        throw DamagedDescriptor("the chunk's tracks are not 1 to at most 99");
    }

    DumpLayout layout;
    uint64_t base = 0;
    uint64_t previousEnd = 0;
    for (uint64_t k = 0; k < lastTrack; ++k) {
        const uint64_t block = daoHeaderBytes + k * blockBytes;
        const auto sectorBytes = static_cast<uint32_t>(bigEndianAt(dao, block + 12, 2));
        const uint64_t mode = bigEndianAt(dao, block + 14, 1);
        const uint64_t zero = bigEndianAt(dao, block + 18, width);
        const uint64_t one = bigEndianAt(dao, block + 18 + width, width);
        const uint64_t end = bigEndianAt(dao, block + 18 + 2 * width, width);
        if (sectorBytes != rawSectorBytes) throw NotRawSectors(sectorBytes);
        const std::string where = "track " + std::to_string(k + 1);
        // The sectors lie before the chunk list, each track after the one before.
        if (!(zero <= one && one < end && end <= chainAt)) throw DamagedDescriptor(where + " lies past the sectors");
        if (k == 0) base = one;
        if ((end - std::min(end, base)) / rawSectorBytes > UINT32_MAX) throw DamagedDescriptor(where + " is too long");
        if ((k > 0 && zero != previousEnd) || (one - std::min(one, base)) % rawSectorBytes != 0 ||
            (end - base) % rawSectorBytes != 0 || one < base) {
            throw DamagedDescriptor(where + " does not follow the one before");
        }
        CueTrack track;
        track.number = static_cast<int>(k + 1);
        track.mode = neroTrackMode(mode);
        if (k > 0 && zero < one) track.indexes.push_back({0, static_cast<uint32_t>((zero - base) / rawSectorBytes)});
        track.indexes.push_back({1, static_cast<uint32_t>((one - base) / rawSectorBytes)});
        layout.tracks.push_back(track);
        previousEnd = end;
    }
    layout.runs.push_back({base, previousEnd - base, 0});
    return layout;
}

}  // namespace quellmark::setup
