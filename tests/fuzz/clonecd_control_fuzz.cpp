// The CloneCD control file reader. The first 4 input bytes give the .img's
// size in sectors; a control file read must describe exactly that image.
#include "setup/clonecd_control.h"
#include "tests/fuzz/dump_descriptors_fuzz.h"

using namespace quellmark;
using namespace quellmark::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const uint64_t imageBytes = numberFrom(data, 4) * setup::rawSectorBytes;
    setup::DumpLayout layout;
    if (!accepts([&] { layout = setup::readCloneCdControl(bytesOf(data + 4, size - 4), imageBytes); })) return 0;
    requireSoundLayout(layout, imageBytes);
    require(layout.discBytes() == imageBytes, "the image is the whole disc");
    return 0;
}
