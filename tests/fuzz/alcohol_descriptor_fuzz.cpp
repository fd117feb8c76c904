// The Alcohol 120% descriptor reader. The first 8 input bytes give the
// .mdf's size; a descriptor read must account for every byte of it, and the
// disc's bytes read through its runs must be as many as it says.
#include <sstream>

#include "setup/alcohol_descriptor.h"
#include "tests/fuzz/dump_descriptors_fuzz.h"

using namespace quellmark;
using namespace quellmark::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    const uint64_t mdfBytes = numberFrom(data, 8);
    const std::string descriptor = bytesOf(data + 8, size - 8);
    bool narrow = false;
    accepts([&] { setup::alcoholDataFileName(descriptor, narrow); });
    setup::DumpLayout layout;
    if (!accepts([&] { layout = setup::readAlcoholDescriptor(descriptor, mdfBytes); })) return 0;
    requireSoundLayout(layout, mdfBytes);
    uint64_t stored = 0;
    for (const setup::StoredRun& run : layout.runs) stored += run.bytes;
    require(stored == mdfBytes, "the runs hold every byte of the data file");
    // Small enough to hold: the disc's bytes read back through the runs.
    if (mdfBytes <= 64 * 1024) {
        auto file = std::make_unique<std::istringstream>(std::string(static_cast<size_t>(mdfBytes), '\x5A'));
        const std::unique_ptr<std::istream> disc = setup::discBytesStream(std::move(file), layout.runs);
        std::string bytes((std::istreambuf_iterator<char>(*disc)), std::istreambuf_iterator<char>());
        require(bytes.size() == layout.discBytes(), "the disc's bytes read through the runs are all of them");
    }
    return 0;
}
