// A track file that a cue sheet names as WAVE: what its header says, and
// what an audio track file of another kind is. A WAVE file of 16-bit
// stereo PCM at 44100 Hz holds after its header exactly the bytes of the
// disc's audio sectors; any other format (and every compressed rip: MP3,
// Ogg, FLAC, APE) cannot give the disc's bytes back. The header is RIFF:
// "RIFF", a size, "WAVE", then chunks (a four-letter name, a 32-bit
// little-endian size, the data padded to an even size), among them "fmt "
// (format tag 1 for PCM, channels, sample rate, ..., bits per sample) and
// "data", the samples. Byte-level code: no <windows.h>.
#pragma once

#include <cstdint>
#include <string>

namespace quellmark::setup {

enum class AudioKind { CdPcmWave, OtherWave, Mp3, Ogg, Flac, Ape, Unknown };

struct AudioTrackFile {
    AudioKind kind = AudioKind::Unknown;
    uint64_t dataOffset = 0;  // of the samples, for CdPcmWave
    uint64_t dataBytes = 0;
    std::string format;       // what an OtherWave holds, for the details
};

// head: the file's first bytes (its header lies in them); fileBytes: its
// size. The samples are bounded by the file: a data chunk that claims more
// is a damaged file (Unknown).
AudioTrackFile readAudioTrackFile(const std::string& head, uint64_t fileBytes);

// "an MP3 audio file", "a WAVE file of another format": what the player reads.
std::string audioKindName(AudioKind kind);

}  // namespace quellmark::setup
