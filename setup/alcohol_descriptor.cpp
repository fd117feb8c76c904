#include "setup/alcohol_descriptor.h"

namespace quellmark::setup {
namespace {

const std::string descriptorSignature = "MEDIA DESCRIPTOR";
constexpr uint64_t sessionBlockBytes = 24;
constexpr uint64_t trackBlockBytes = 80;
// A descriptor within its size limit holds fewer blocks than this anyway.
constexpr uint64_t maxBlocks = 1024;

uint64_t u8At(const std::string& bytes, uint64_t at) { return littleEndianAt(bytes, at, 1); }
uint64_t u16At(const std::string& bytes, uint64_t at) { return littleEndianAt(bytes, at, 2); }
uint64_t u32At(const std::string& bytes, uint64_t at) { return littleEndianAt(bytes, at, 4); }
uint64_t u64At(const std::string& bytes, uint64_t at) { return littleEndianAt(bytes, at, 8); }

void checkHeader(const std::string& descriptor) {
    if (descriptor.size() > maxDescriptorBytes) throw DamagedDescriptor("larger than a descriptor can be");
    if (descriptor.compare(0, descriptorSignature.size(), descriptorSignature) != 0) throw DamagedDescriptor("no MEDIA DESCRIPTOR header");
}

// UTF-16LE to UTF-8; a lone surrogate becomes U+FFFD.
std::string utf16ToUtf8(const std::string& bytes) {
    std::string text;
    for (size_t at = 0; at + 1 < bytes.size(); at += 2) {
        uint32_t unit = static_cast<uint8_t>(bytes[at]) | static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8;
        if (unit >= 0xD800 && unit < 0xDC00 && at + 3 < bytes.size()) {
            const uint32_t low = static_cast<uint8_t>(bytes[at + 2]) |
                                 static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 8;
            if (low >= 0xDC00 && low < 0xE000) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                at += 2;
            }
        }
        if (unit >= 0xD800 && unit < 0xE000) unit = 0xFFFD;
        if (unit < 0x80) {
            text += static_cast<char>(unit);
        } else if (unit < 0x800) {
            text += static_cast<char>(0xC0 | unit >> 6);
            text += static_cast<char>(0x80 | (unit & 0x3F));
        } else if (unit < 0x10000) {
            text += static_cast<char>(0xE0 | unit >> 12);
            text += static_cast<char>(0x80 | (unit >> 6 & 0x3F));
            text += static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | unit >> 18);
            text += static_cast<char>(0x80 | (unit >> 12 & 0x3F));
            text += static_cast<char>(0x80 | (unit >> 6 & 0x3F));
            text += static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    return text;
}

// The track blocks of every session that describe a track (points 1 to 99;
// the others are the lead-in's entries), in the descriptor's order.
std::vector<uint64_t> trackBlocks(const std::string& descriptor) {
    const uint64_t sessions = u16At(descriptor, 0x14);
    const uint64_t sessionsAt = u32At(descriptor, 0x50);
    if (sessions == 0 || sessions > maxBlocks) throw DamagedDescriptor("no session, or too many");
    std::vector<uint64_t> blocks;
    for (uint64_t s = 0; s < sessions; ++s) {
        const uint64_t session = sessionsAt + s * sessionBlockBytes;
        const uint64_t count = u8At(descriptor, session + 0x0A);
        const uint64_t tracksAt = u32At(descriptor, session + 0x14);
        for (uint64_t t = 0; t < count; ++t) {
            const uint64_t block = tracksAt + t * trackBlockBytes;
            u8At(descriptor, block + trackBlockBytes - 1);  // the whole block lies inside
            const uint64_t point = u8At(descriptor, block + 0x04);
            if (point >= 1 && point <= maxTracks) blocks.push_back(block);
        }
    }
    if (blocks.empty()) throw DamagedDescriptor("no track block");
    return blocks;
}

std::string dataFileName(const std::string& descriptor, uint64_t firstTrack, bool& narrow) {
    const uint64_t footer = u32At(descriptor, firstTrack + 0x34);
    const uint64_t nameAt = u32At(descriptor, footer);
    const bool wide = u32At(descriptor, footer + 4) != 0;
    narrow = !wide;
    if (nameAt >= descriptor.size()) throw DamagedDescriptor("the data file's name lies past its end");
    std::string name;
    for (uint64_t at = nameAt; at < descriptor.size(); at += wide ? 2 : 1) {
        if (descriptor[at] == '\0' && (!wide || (at + 1 < descriptor.size() && descriptor[at + 1] == '\0'))) break;
        if (wide && at + 1 >= descriptor.size()) throw DamagedDescriptor("the data file's name is cut off");
        name += descriptor[at];
        if (wide) name += descriptor[at + 1];
        if (at + (wide ? 2 : 1) >= descriptor.size()) throw DamagedDescriptor("the data file's name is cut off");
    }
    if (wide) name = utf16ToUtf8(name);
    if (name.empty()) throw DamagedDescriptor("the data file has no name");
    return name == "*.mdf" || name == "*.MDF" ? std::string() : name;
}

std::string alcoholTrackMode(uint64_t mode) {
    switch (mode & 0x0F) {
        case 0x09: return "AUDIO";
        case 0x0A: return "MODE1/2352";
        default: return "MODE2/2352";
    }
}

}  // namespace

std::string alcoholDataFileName(const std::string& descriptor, bool& narrowName) {
    checkHeader(descriptor);
    return dataFileName(descriptor, trackBlocks(descriptor).front(), narrowName);
}

DumpLayout readAlcoholDescriptor(const std::string& descriptor, uint64_t mdfBytes) {
    checkHeader(descriptor);
    const std::vector<uint64_t> blocks = trackBlocks(descriptor);
    bool narrow = false;
    DumpLayout layout;
    layout.dataFile = dataFileName(descriptor, blocks.front(), narrow);

    uint64_t nextSector = 0;  // the disc's sectors so far
    uint64_t nextOffset = 0;  // and where the next one lies in the .mdf
    for (size_t k = 0; k < blocks.size(); ++k) {
        const uint64_t block = blocks[k];
        const std::string where = "track block " + std::to_string(k + 1);
        const auto stride = static_cast<uint32_t>(u16At(descriptor, block + 0x10));
        if (stride != rawSectorBytes && stride != rawSectorWithSubchannelBytes) throw NotRawSectors(stride);
        const uint64_t extra = u32At(descriptor, block + 0x0C);
        const uint64_t pregap = u32At(descriptor, extra);
        const uint64_t length = u32At(descriptor, extra + 4);
        const uint64_t start = u32At(descriptor, block + 0x24);
        const uint64_t offset = u64At(descriptor, block + 0x28);
        // The first track's pregap is the lead-in's two seconds: not stored.
        const uint64_t stored = k == 0 ? length : pregap + length;
        const uint64_t first = k == 0 ? start : start - std::min(pregap, start);
        if (u8At(descriptor, block + 0x04) != k + 1 || first != nextSector || offset != nextOffset || length == 0 ||
            (k > 0 && pregap > start)) {
            throw DamagedDescriptor(where + " does not follow the one before");
        }
        // The bytes the tracks so far need, bounded: a count that passes the
        // data file's size is a mismatch, whatever its size.
        if (stored > (mdfBytes - std::min(mdfBytes, offset)) / stride) {
            throw DataFileMismatch("the descriptor describes more sectors than the data file's " +
                                   std::to_string(mdfBytes) + " bytes hold (track " + std::to_string(k + 1) + ")");
        }
        CueTrack track;
        track.number = static_cast<int>(k + 1);
        track.mode = alcoholTrackMode(u8At(descriptor, block));
        if (first < start) track.indexes.push_back({0, static_cast<uint32_t>(first)});
        track.indexes.push_back({1, static_cast<uint32_t>(start)});
        layout.tracks.push_back(track);
        layout.runs.push_back({offset, stored * stride, stride});
        nextSector = first + stored;
        nextOffset = offset + stored * stride;
    }
    if (nextOffset != mdfBytes) {
        throw DataFileMismatch("the descriptor describes " + std::to_string(nextSector) + " sectors (" +
                               std::to_string(nextOffset) + " bytes); the data file has " + std::to_string(mdfBytes) +
                               " bytes");
    }
    return layout;
}

}  // namespace quellmark::setup
