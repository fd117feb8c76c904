#include "builder/steps/normalized_exe.h"

#include <cstdint>
#include <stdexcept>

#include "builder/iso9660.h"
#include "common/files.h"
#include "common/sha256.h"
#include "common/text.h"

namespace quellmark::builder {
namespace {

constexpr size_t peOffsetField = 60;
constexpr uint64_t timeStampField = 8;   // in the COFF header, after the signature
constexpr uint64_t checksumField = 88;   // optional header (at +24) offset 64
constexpr uint64_t minimumPeBytes = 92;  // up to the end of the checksum

}  // namespace

std::string normalizedExeSha256(const std::filesystem::path& path) {
    std::string bytes = readFileBytes(path);
    const auto notExecutable = [&path] { return std::runtime_error("Not an executable: " + pathToUtf8(path)); };
    if (bytes.size() < peOffsetField + 4) throw notExecutable();
    const uint64_t pe = readLittleEndian32(bytes, peOffsetField);
    if (bytes.size() < pe + minimumPeBytes) throw notExecutable();
    if (bytes.compare(pe, 4, std::string("PE\0\0", 4)) != 0) throw notExecutable();
    bytes.replace(pe + timeStampField, 4, 4, '\0');
    bytes.replace(pe + checksumField, 4, 4, '\0');
    return sha256Hex(bytes);
}

}  // namespace quellmark::builder
