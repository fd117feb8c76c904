#include "builder/steps/pe_header.h"

#include <cstdint>

#include "builder/iso9660.h"

namespace quellmark::builder {
namespace {

constexpr size_t peOffsetField = 60;
constexpr uint64_t timeStampField = 8;   // in the COFF header, after the signature
constexpr uint64_t checksumField = 88;   // optional header (at +24) offset 64
constexpr uint64_t minimumPeBytes = 92;  // up to the end of the checksum

}  // namespace

bool clearLinkStampFields(std::string& image) {
    if (image.size() < peOffsetField + 4) return false;
    const uint64_t pe = readLittleEndian32(image, peOffsetField);
    if (image.size() < pe + minimumPeBytes) return false;
    if (image.compare(pe, 4, std::string("PE\0\0", 4)) != 0) return false;
    image.replace(pe + timeStampField, 4, 4, '\0');
    image.replace(pe + checksumField, 4, 4, '\0');
    return true;
}

}  // namespace quellmark::builder
