// Reading the game program out of a raw disc image without mounting it:
// 2352-byte Mode 2 Form 1 sectors whose 2048 user-data bytes start at byte
// 24, and an ISO 9660 file system in them. Only the root directory is
// searched. Byte-level code: no <windows.h>, so it also builds natively.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>

namespace quellmark::builder {

constexpr uint64_t rawSectorSize = 2352;
constexpr uint64_t sectorUserDataOffset = 24;
constexpr size_t sectorDataSize = 2048;

// Exactly count bytes of user data from sector on; "The disc image is truncated."
// when any sector needed cannot be read whole.
std::string readDiscSectors(std::istream& image, uint32_t sector, uint32_t count);

// Offset of the directory record whose identifier equals name (ASCII case
// ignored, both read as zero-terminated), or nothing. A record length of 0
// ends its sector; records never continue into the next sector.
std::optional<size_t> findDirectoryRecord(const std::string& directory, const std::string& name);

// The primary volume descriptor check and the root directory's bytes,
// failing with the user's messages.
std::string readRootDirectory(std::istream& image);
// The root directory search and the program's bytes.
std::string readProgramFromRoot(std::istream& image, const std::string& root, const std::string& isoName);

uint32_t readLittleEndian32(const std::string& bytes, size_t offset);

}  // namespace quellmark::builder
