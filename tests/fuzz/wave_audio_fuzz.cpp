// The WAVE track file reader. The first 4 input bytes give how much of the
// file lies past the rest of the input, its head; the samples it finds must
// lie inside the file.
#include "setup/wave_audio.h"
#include "tests/fuzz/dump_descriptors_fuzz.h"

using namespace quellmark;
using namespace quellmark::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const std::string head = bytesOf(data + 4, size - 4);
    const uint64_t fileBytes = head.size() + numberFrom(data, 4);
    const setup::AudioTrackFile file = setup::readAudioTrackFile(head, fileBytes);
    if (file.kind == setup::AudioKind::CdPcmWave || file.kind == setup::AudioKind::OtherWave) {
        require(file.kind == setup::AudioKind::OtherWave || !file.format.empty(), "a PCM WAVE says its format");
    }
    if (file.kind == setup::AudioKind::CdPcmWave) {
        require(file.dataOffset <= fileBytes && file.dataBytes <= fileBytes - file.dataOffset,
                "the samples lie inside the file");
        require(file.dataOffset <= head.size(), "the samples start where the header was read");
    }
    require(!setup::audioKindName(file.kind).empty(), "every kind has a name");
    return 0;
}
