// Reads the cue sheet of a player's dump: the track files it names, their
// tracks, modes, indexes and gaps. Dumping tools differ in letter case,
// quoting and extra lines (REM, comments, CD-Text), so those are taken as
// they come; a line that makes no sense is refused with its number, because
// importing from a sheet we misread would place the wrong bytes or a sheet
// whose indexes point elsewhere. Byte-level code: no <windows.h>, so it also
// builds natively for fuzzing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quellmark::setup {

// A cue sheet larger than this is not one (a disc has at most 99 tracks).
inline constexpr size_t maxCueSheetBytes = 64 * 1024;
inline constexpr int maxTracks = 99;
// Sheet times are minutes:seconds:frames, 75 frames (sectors) a second.
inline constexpr uint32_t framesPerSecond = 75;

struct CueIndex {
    int number = 0;
    uint32_t frame = 0;  // sectors from the start of its track file
};

struct CueTrack {
    int number = 0;
    std::string mode;   // upper case, e.g. "MODE2/2352", "AUDIO"
    std::string flags;  // the FLAGS line's words, as written; empty when none
    std::optional<uint32_t> pregap;   // in frames
    std::optional<uint32_t> postgap;  // in frames
    std::vector<CueIndex> indexes;
    int line = 0;  // where the TRACK line is, for messages
};

struct CueFile {
    std::string name;  // as written in the sheet (UTF-8), relative to the sheet's folder
    std::string type;  // upper case: "BINARY", "MOTOROLA", "WAVE", "MP3" or "AIFF"
    std::vector<CueTrack> tracks;
};

struct CueSheet {
    std::vector<CueFile> files;
};

// Fails with "The cue sheet is larger than 64 KiB; it is not the sheet of a
// disc dump.", "The cue sheet has more than 99 tracks.", "The cue sheet names
// no track." or "The cue sheet cannot be read at line <n>: <line>" (see
// sheetLineMessage).
CueSheet readCueSheet(const std::string& text);

// The bytes a track mode stores per sector; 0 for a mode name we do not know.
uint32_t sectorBytesOfMode(const std::string& mode);
// "mm:ss:ff" of a frame count.
std::string sheetTime(uint64_t frame);

}  // namespace quellmark::setup
