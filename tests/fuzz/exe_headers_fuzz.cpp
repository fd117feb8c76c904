// The two executable header checks of the builder on arbitrary bytes: the
// PS-X EXE check of the extracted game program, and the PE header fields the
// linked game is compared without. Clearing the fields must touch exactly
// those eight bytes or, when the check fails, nothing.
#include "builder/function_list_scan.h"
#include "builder/steps/pe_header.h"
#include "tests/fuzz/fuzz_support.h"

using namespace quellmark;
using namespace quellmark::fuzz;

namespace {

bool isClearedField(size_t at, size_t pe) {
    return (at >= pe + 8 && at < pe + 12) || (at >= pe + 88 && at < pe + 92);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string original = bytesOf(data, size);
    accepts([&] { builder::requirePsxExe(original); });

    std::string image = original;
    if (!builder::clearLinkStampFields(image)) {
        require(image == original, "a rejected image is left unchanged");
        return 0;
    }
    require(image.size() == original.size(), "clearing keeps the size");
    const size_t pe = static_cast<uint8_t>(original[60]) | static_cast<uint8_t>(original[61]) << 8 |
                      static_cast<uint8_t>(original[62]) << 16 | static_cast<size_t>(static_cast<uint8_t>(original[63])) << 24;
    require(original.compare(pe, 4, std::string("PE\0\0", 4)) == 0, "only images with a PE signature are accepted");
    for (size_t at = 0; at < image.size(); ++at) {
        require(image[at] == (isClearedField(at, pe) ? '\0' : original[at]), "exactly the two fields are cleared");
    }
    return 0;
}
