#include "tests/support/pe_image.h"

#include <stdexcept>

#include "common/sha256.h"
#include "tests/support/psx_exe_writer.h"

namespace quellmark::testing {

uint32_t peHeaderOffset(const std::string& image) {
    if (image.size() < 64) throw std::invalid_argument("not an executable");
    const uint32_t pe = wordAt(image, 60);
    if (static_cast<uint64_t>(pe) + 92 > image.size() || image.compare(pe, 4, std::string("PE\0\0", 4)) != 0) {
        throw std::invalid_argument("not an executable");
    }
    return pe;
}

void stampPeImage(std::string& image, uint32_t timeStamp, uint32_t checksum) {
    const uint32_t pe = peHeaderOffset(image);
    putWord(image, pe + 8, timeStamp);
    putWord(image, pe + 88, checksum);
}

std::string normalizedPeSha256(const std::string& image) {
    std::string copy = image;
    stampPeImage(copy, 0, 0);
    return sha256Hex(copy);
}

}  // namespace quellmark::testing
