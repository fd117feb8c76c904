// Reading the ISO 9660 file system of a raw disc image without mounting it:
// 2352-byte Mode 2 Form 1 sectors whose 2048 user-data bytes start at byte
// 24. The builder reads the game program with it, the disc import the
// disc's own size and boot program, so both read a disc alike. A read past
// the image's end is "nothing", for each to say in its own words.
// Byte-level code: no <windows.h>, so it also builds natively.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>

namespace quellmark::iso9660 {

inline constexpr uint64_t rawSectorSize = 2352;
inline constexpr uint64_t sectorUserDataOffset = 24;
inline constexpr size_t sectorDataSize = 2048;
inline constexpr uint32_t volumeDescriptorSector = 16;

uint32_t readLittleEndian32(const std::string& bytes, size_t offset);

// Exactly count bytes of user data from sector on; nothing when any sector
// needed cannot be read whole.
std::optional<std::string> readUserData(std::istream& image, uint32_t sector, uint32_t count);

struct PrimaryVolume {
    uint32_t sectors = 0;  // the volume's own size, as its descriptor records it
    uint32_t rootSector = 0;
    uint32_t rootBytes = 0;
};
// The primary volume descriptor's facts, or nothing when descriptor (the
// user data of sector 16) is not one.
std::optional<PrimaryVolume> primaryVolume(const std::string& descriptor);

// Offset of the directory record whose identifier equals name (ASCII case
// ignored, both read as zero-terminated), or nothing. A record length of 0
// ends its sector; records never continue into the next sector.
std::optional<size_t> findDirectoryRecord(const std::string& directory, const std::string& name);
// The bytes of the file whose record is at offset record of directory.
std::optional<std::string> readRecordedFile(std::istream& image, const std::string& directory, size_t record);

}  // namespace quellmark::iso9660
