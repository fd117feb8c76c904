// The Nero image reader. The first 5 input bytes give how much of the file
// lies before the rest of the input, its tail; the disc it reads must lie
// in the file before the chunk list.
#include "setup/nero_image.h"
#include "tests/fuzz/dump_descriptors_fuzz.h"

using namespace quellmark;
using namespace quellmark::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    const std::string tail = bytesOf(data + 5, size - 5);
    const uint64_t fileBytes = numberFrom(data, 5) + tail.size();
    setup::DumpLayout layout;
    if (!accepts([&] { layout = setup::readNeroImage(tail, fileBytes); })) return 0;
    requireSoundLayout(layout, fileBytes);
    require(layout.runs.size() == 1 && layout.runs[0].stride == 0 &&
                layout.runs[0].bytes % setup::rawSectorBytes == 0,
            "the disc is one run of raw sectors");
    return 0;
}
