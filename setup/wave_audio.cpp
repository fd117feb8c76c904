#include "setup/wave_audio.h"

namespace quellmark::setup {
namespace {

constexpr int maxWaveChunks = 1024;

uint64_t littleEndian(const std::string& bytes, size_t at, unsigned width) {
    uint64_t value = 0;
    for (unsigned i = width; i > 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i - 1]);
    return value;
}

bool opensWith(const std::string& head, const std::string& signature) {
    return head.compare(0, signature.size(), signature) == 0;
}

AudioKind compressedKind(const std::string& head) {
    if (opensWith(head, "fLaC")) return AudioKind::Flac;
    if (opensWith(head, "OggS")) return AudioKind::Ogg;
    if (opensWith(head, "MAC ")) return AudioKind::Ape;
    // An ID3 tag, or an MPEG audio frame's sync bits.
    if (opensWith(head, "ID3") ||
        (head.size() >= 2 && static_cast<uint8_t>(head[0]) == 0xFF && (static_cast<uint8_t>(head[1]) & 0xE0) == 0xE0)) {
        return AudioKind::Mp3;
    }
    return AudioKind::Unknown;
}

}  // namespace

AudioTrackFile readAudioTrackFile(const std::string& head, uint64_t fileBytes) {
    AudioTrackFile file;
    if (head.size() < 12 || !opensWith(head, "RIFF") || head.compare(8, 4, "WAVE") != 0) {
        file.kind = compressedKind(head);
        return file;
    }
    bool pcm = false;
    bool formatSeen = false;
    size_t at = 12;
    for (int chunk = 0; chunk < maxWaveChunks && head.size() - at >= 8; ++chunk) {
        const std::string name = head.substr(at, 4);
        const uint64_t size = littleEndian(head, at + 4, 4);
        const uint64_t data = at + 8;
        if (name == "fmt " && size >= 16 && head.size() - data >= 16) {
            const uint64_t tag = littleEndian(head, data, 2);
            const uint64_t channels = littleEndian(head, data + 2, 2);
            const uint64_t rate = littleEndian(head, data + 4, 4);
            const uint64_t bits = littleEndian(head, data + 14, 2);
            formatSeen = true;
            pcm = tag == 1 && channels == 2 && rate == 44100 && bits == 16;
            file.format = (tag == 1 ? std::string("PCM") : "format " + std::to_string(tag)) + ", " +
                          std::to_string(bits) + "-bit, " + std::to_string(channels) + " channels, " +
                          std::to_string(rate) + " Hz";
        } else if (name == "data") {
            if (!formatSeen || size > fileBytes || data > fileBytes - size) return file;
            file.kind = pcm ? AudioKind::CdPcmWave : AudioKind::OtherWave;
            file.dataOffset = data;
            file.dataBytes = size;
            return file;
        }
        const uint64_t next = data + size + (size & 1);
        if (next > head.size()) break;
        at = static_cast<size_t>(next);
    }
    // A format read without samples in reach: still another format when it is one.
    if (formatSeen && !pcm) file.kind = AudioKind::OtherWave;
    return file;
}

std::string audioKindName(AudioKind kind) {
    switch (kind) {
        case AudioKind::OtherWave: return "a WAVE file of another format than the disc's audio (16-bit stereo PCM at 44100 Hz)";
        case AudioKind::Mp3: return "an MP3 audio file";
        case AudioKind::Ogg: return "an Ogg audio file";
        case AudioKind::Flac: return "a FLAC audio file";
        case AudioKind::Ape: return "an APE (Monkey's Audio) file";
        default: return "not a WAVE file the import can read";
    }
}

}  // namespace quellmark::setup
