#include "tests/support/dump_forms.h"

#include <cstdio>

namespace quellmark::testing {
namespace {

constexpr uint32_t sectorBytes2352 = 2352;
constexpr uint32_t pregapSectors = 150;

void putLittle(std::string& bytes, size_t at, uint64_t value, unsigned width) {
    if (bytes.size() < at + width) bytes.resize(at + width, '\0');
    for (unsigned i = 0; i < width; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

void appendBig(std::string& bytes, uint64_t value, unsigned width) {
    for (unsigned i = width; i > 0; --i) bytes += static_cast<char>(value >> (8 * (i - 1)) & 0xFF);
}

void appendLittle(std::string& bytes, uint64_t value, unsigned width) { putLittle(bytes, bytes.size(), value, width); }

bool isAudio(const DumpTrack& track) { return track.mode == "AUDIO"; }

std::string entry(int number, int point, int control, int64_t plba) {
    const int64_t frames = plba + pregapSectors;
    char text[512];
    std::snprintf(text, sizeof text,
                  "[Entry %d]\r\nSession=1\r\nPoint=0x%02x\r\nADR=0x01\r\nControl=0x%02x\r\nTrackNo=0\r\nAMin=0\r\n"
                  "ASec=0\r\nAFrame=0\r\nALBA=-150\r\nZero=0\r\nPMin=%d\r\nPSec=%d\r\nPFrame=%d\r\nPLBA=%lld\r\n",
                  number, point, control, static_cast<int>(frames / 4500), static_cast<int>(frames / 75 % 60),
                  static_cast<int>(frames % 75), static_cast<long long>(plba));
    return text;
}

}  // namespace

std::vector<DumpTrack> demoDumpTracks() { return {{"MODE2/2352", 0, 0}, {"AUDIO", 1598, 1748}}; }

std::string cloneCdControl(const std::vector<DumpTrack>& tracks, uint32_t discSectors) {
    const int last = static_cast<int>(tracks.size());
    std::string text = "[CloneCD]\r\nVersion=3\r\n[Disc]\r\nTocEntries=" + std::to_string(3 + last) +
                       "\r\nSessions=1\r\nDataTracksScrambled=0\r\nCDTextLength=0\r\n[Session 1]\r\nPreGapMode=2\r\n"
                       "PreGapSubC=0\r\n";
    const int dataControl = isAudio(tracks.front()) ? 0x00 : 0x04;
    // A0: the first track and the disc's type (0x20, CD-ROM XA); A1: the last track; A2: the lead-out.
    text += entry(0, 0xA0, dataControl, 1 * 4500 + 0x20 * 75 - pregapSectors);
    text += entry(1, 0xA1, dataControl, last * 4500 - pregapSectors);
    text += entry(2, 0xA2, dataControl, discSectors);
    for (int k = 0; k < last; ++k) {
        text += entry(3 + k, k + 1, isAudio(tracks[k]) ? 0x00 : 0x04, tracks[k].indexOne);
    }
    for (int k = 0; k < last; ++k) {
        const DumpTrack& track = tracks[k];
        text += "[TRACK " + std::to_string(k + 1) + "]\r\nMODE=" +
                (isAudio(track) ? "0" : track.mode.starts_with("MODE1") ? "1" : "2") + "\r\n";
        if (track.indexZero < track.indexOne) text += "INDEX 0=" + std::to_string(track.indexZero) + "\r\n";
        text += "INDEX 1=" + std::to_string(track.indexOne) + "\r\n";
    }
    return text;
}

std::string cloneCdSubchannel(uint32_t discSectors) { return std::string(size_t{discSectors} * 96, '\0'); }

std::string alcoholDescriptor(const std::vector<DumpTrack>& tracks, uint32_t discSectors, uint16_t sectorBytes,
                              const std::string& dataFile) {
    const size_t headerBytes = 0x58;
    const size_t sessionAt = headerBytes;
    const size_t tracksAt = sessionAt + 24;
    const size_t blocks = 3 + tracks.size();
    const size_t extrasAt = tracksAt + blocks * 80;
    const size_t footerAt = extrasAt + tracks.size() * 8;
    const size_t nameAt = footerAt + 16;

    std::string mds = "MEDIA DESCRIPTOR";
    putLittle(mds, 0x10, 0x0301, 2);  // version 1.3
    putLittle(mds, 0x12, 0, 2);       // a CD-ROM
    putLittle(mds, 0x14, 1, 2);       // one session
    putLittle(mds, 0x50, sessionAt, 4);
    // The session: its first and last sector, its number, its blocks (three
    // for the lead-in's points A0, A1, A2, then one per track).
    putLittle(mds, sessionAt + 0x00, static_cast<uint32_t>(-static_cast<int32_t>(pregapSectors)), 4);
    putLittle(mds, sessionAt + 0x04, discSectors, 4);
    putLittle(mds, sessionAt + 0x08, 1, 2);
    putLittle(mds, sessionAt + 0x0A, blocks, 1);
    putLittle(mds, sessionAt + 0x0B, 3, 1);
    putLittle(mds, sessionAt + 0x0C, 1, 2);
    putLittle(mds, sessionAt + 0x0E, tracks.size(), 2);
    putLittle(mds, sessionAt + 0x14, tracksAt, 4);
    for (size_t b = 0; b < blocks; ++b) {
        const size_t block = tracksAt + b * 80;
        putLittle(mds, block + 79, 0, 1);
        if (b < 3) {
            putLittle(mds, block + 0x02, 0x14, 1);
            putLittle(mds, block + 0x04, 0xA0 + b, 1);
            continue;
        }
        const size_t k = b - 3;
        const DumpTrack& track = tracks[k];
        const uint32_t first = k == 0 ? 0 : track.indexZero;
        const uint32_t next = k + 1 < tracks.size() ? tracks[k + 1].indexZero : discSectors;
        const uint8_t mode = isAudio(track) ? 0xA9 : track.mode.starts_with("MODE1") ? 0xAA : 0xAB;
        putLittle(mds, block + 0x00, mode, 1);
        putLittle(mds, block + 0x01, sectorBytes == 2448 ? 0x08 : 0x00, 1);  // subchannel: interleaved P-W
        putLittle(mds, block + 0x02, isAudio(track) ? 0x10 : 0x14, 1);
        putLittle(mds, block + 0x04, k + 1, 1);
        const uint32_t frames = track.indexOne + pregapSectors;
        putLittle(mds, block + 0x09, frames / 4500, 1);
        putLittle(mds, block + 0x0A, frames / 75 % 60, 1);
        putLittle(mds, block + 0x0B, frames % 75, 1);
        putLittle(mds, block + 0x0C, extrasAt + k * 8, 4);
        putLittle(mds, block + 0x10, sectorBytes, 2);
        putLittle(mds, block + 0x24, track.indexOne, 4);
        putLittle(mds, block + 0x28, uint64_t{first} * sectorBytes, 8);
        putLittle(mds, block + 0x30, 1, 4);
        putLittle(mds, block + 0x34, footerAt, 4);
        // The extra block: the pregap (the first track's two seconds of lead-in
        // too, which the data file does not hold) and the length from INDEX 01.
        putLittle(mds, extrasAt + k * 8, k == 0 ? pregapSectors : track.indexOne - track.indexZero, 4);
        putLittle(mds, extrasAt + k * 8 + 4, next - track.indexOne, 4);
    }
    putLittle(mds, footerAt, nameAt, 4);
    putLittle(mds, footerAt + 4, 0, 4);  // a narrow name
    mds.resize(nameAt);
    mds += dataFile;
    mds += '\0';
    return mds;
}

std::string alcoholImage(const std::string& image, uint16_t sectorBytes) {
    if (sectorBytes == sectorBytes2352) return image;
    std::string mdf;
    for (size_t at = 0; at < image.size(); at += sectorBytes2352) {
        mdf += image.substr(at, sectorBytes2352);
        mdf += std::string(sectorBytes - sectorBytes2352, '\x5A');
    }
    return mdf;
}

std::string neroImage(const std::string& image, const std::vector<DumpTrack>& tracks, bool version2,
                      uint16_t sectorBytes) {
    const uint64_t base = uint64_t{pregapSectors} * sectorBytes2352;
    const uint64_t discSectors = image.size() / sectorBytes2352;
    std::string nrg(static_cast<size_t>(base), '\0');
    nrg += image;
    const uint64_t chunksAt = nrg.size();
    const unsigned width = version2 ? 8 : 4;
    const auto chunk = [&](const std::string& name, const std::string& data) {
        nrg += name;
        appendBig(nrg, data.size(), 4);
        nrg += data;
    };
    // The cue points: the pregap and INDEX 01 of each track, then the lead-out.
    std::string cues;
    const auto cue = [&](int mode, int track, int index, int64_t sector) {
        cues += static_cast<char>(mode);
        cues += static_cast<char>((track / 10) << 4 | track % 10);
        cues += static_cast<char>(index);
        cues += '\0';
        appendBig(cues, static_cast<uint32_t>(static_cast<int32_t>(sector)), 4);
    };
    for (size_t k = 0; k < tracks.size(); ++k) {
        const int mode = isAudio(tracks[k]) ? 0x01 : 0x41;
        cue(mode, static_cast<int>(k + 1), 0, k == 0 ? -static_cast<int64_t>(pregapSectors) : tracks[k].indexZero);
        cue(mode, static_cast<int>(k + 1), 1, tracks[k].indexOne);
    }
    cue(0x01, 0xAA, 1, static_cast<int64_t>(discSectors));
    chunk(version2 ? "CUEX" : "CUES", cues);

    std::string dao;
    std::string tracksData;
    for (size_t k = 0; k < tracks.size(); ++k) {
        const DumpTrack& track = tracks[k];
        const uint64_t next = k + 1 < tracks.size() ? tracks[k + 1].indexZero : discSectors;
        tracksData += std::string(12, '\0');  // no ISRC
        appendBig(tracksData, sectorBytes, 2);
        tracksData += static_cast<char>(isAudio(track) ? 0x07 : 0x06);
        tracksData += std::string("\0\0\x01", 3);
        const uint64_t zero = k == 0 ? 0 : base + uint64_t{track.indexZero} * sectorBytes2352;
        appendBig(tracksData, zero, width);
        appendBig(tracksData, base + uint64_t{track.indexOne} * sectorBytes2352, width);
        appendBig(tracksData, base + next * sectorBytes2352, width);
    }
    appendBig(dao, 22 + tracksData.size(), 4);  // the chunk's size again
    dao += std::string(14, '\0');               // no UPC, and a byte of padding
    appendBig(dao, 0x0020, 2);                  // TOC type: CD-ROM XA
    dao += '\x01';
    dao += static_cast<char>(tracks.size());
    chunk(version2 ? "DAOX" : "DAOI", dao + tracksData);
    std::string sessionInfo;
    appendBig(sessionInfo, tracks.size(), 4);
    chunk("SINF", sessionInfo);
    if (version2) {
        std::string mediaType;
        appendBig(mediaType, 1, 4);
        chunk("MTYP", mediaType);
    }
    chunk("END!", "");
    if (version2) {
        nrg += "NER5";
        appendBig(nrg, chunksAt, 8);
    } else {
        nrg += "NERO";
        appendBig(nrg, chunksAt, 4);
    }
    return nrg;
}

std::string waveFile(const std::string& samples, uint16_t channels, uint32_t sampleRate, uint16_t bitsPerSample) {
    std::string wave = "RIFF";
    appendLittle(wave, 36 + samples.size(), 4);
    wave += "WAVEfmt ";
    appendLittle(wave, 16, 4);
    appendLittle(wave, 1, 2);  // PCM
    appendLittle(wave, channels, 2);
    appendLittle(wave, sampleRate, 4);
    appendLittle(wave, uint64_t{sampleRate} * channels * bitsPerSample / 8, 4);
    appendLittle(wave, channels * bitsPerSample / 8, 2);
    appendLittle(wave, bitsPerSample, 2);
    wave += "data";
    appendLittle(wave, samples.size(), 4);
    return wave + samples;
}

}  // namespace quellmark::testing
