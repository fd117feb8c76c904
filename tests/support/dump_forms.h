// Dumps of a raw disc image as the Windows dumping tools of its day write
// them, from the public descriptions of their formats: the CloneCD control
// file (.ccd, with the .img and .sub), the Alcohol 120% media descriptor
// (.mds, with the .mdf in 2352- or 2448-byte sectors), the Nero image
// (.nrg: the sectors, then the chunk list its footer points to) and WAVE
// audio track files. Byte-level code: no <windows.h>.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quellmark::testing {

// A track of the disc: its mode as a cue sheet writes it ("MODE2/2352",
// "AUDIO"), and the sectors of its INDEX 00 (equal to indexOne when it has
// none) and INDEX 01, counted from the disc's first sector.
struct DumpTrack {
    std::string mode;
    uint32_t indexZero = 0;
    uint32_t indexOne = 0;
};

// The demo disc's tracks: a data track, then an audio track whose INDEX 01
// is two seconds after its INDEX 00.
std::vector<DumpTrack> demoDumpTracks();

// CloneCD: the control file of a disc of discSectors sectors, and the
// subchannel file (96 bytes a sector) beside the .img, which is the raw image.
std::string cloneCdControl(const std::vector<DumpTrack>& tracks, uint32_t discSectors);
std::string cloneCdSubchannel(uint32_t discSectors);

// Alcohol 120%: the descriptor naming its data file ("*.mdf": the
// descriptor's own name), and that data file: every sector of the image,
// each followed by 96 bytes of subchannel data when sectorBytes is 2448.
std::string alcoholDescriptor(const std::vector<DumpTrack>& tracks, uint32_t discSectors, uint16_t sectorBytes,
                              const std::string& dataFile = "*.mdf");
std::string alcoholImage(const std::string& image, uint16_t sectorBytes);
// Where the descriptor keeps the offset of its session blocks.
inline constexpr size_t alcoholSessionsOffsetAt = 0x50;

// Nero: the first track's 150-sector pregap, the image, the chunk list
// (CUEX, DAOX, SINF, MTYP, END! in the version-2 form; CUES, DAOI, ... in
// the first) and the footer, "NER5" with a 64-bit offset or "NERO" with a
// 32-bit one. sectorBytes is what the DAO chunk records of every track.
std::string neroImage(const std::string& image, const std::vector<DumpTrack>& tracks, bool version2 = true,
                      uint16_t sectorBytes = 2352);

// A WAVE file of PCM samples behind its 44-byte header.
std::string waveFile(const std::string& samples, uint16_t channels = 2, uint32_t sampleRate = 44100,
                     uint16_t bitsPerSample = 16);

}  // namespace quellmark::testing
