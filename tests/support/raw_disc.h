// Raw CD-ROM XA images as a disc dumper writes them: every 2048-byte block
// of the file system becomes a 2352-byte Mode 2 Form 1 sector (12 sync
// bytes, a 4-byte header with the sector's BCD address, an 8-byte
// subheader, the 2048 user bytes at offset 24, then the error-detection and
// correction area). Byte-level code: no <windows.h>.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quellmark::testing {

constexpr uint32_t rawSectorSize = 2352;
constexpr uint32_t userDataSize = 2048;
constexpr uint32_t userDataOffset = 24;

// Subheader submode of a plain data sector.
constexpr uint8_t submodeData = 0x08;

// One raw sector for logical block `lba`; userData is padded with zeros or
// must not exceed 2048 bytes. The error-correction area stays zero: nothing
// that reads these images checks it.
std::string rawSector(uint32_t lba, const std::string& userData, uint8_t submode = submodeData);

// The raw image of consecutive logical blocks starting at block 0.
std::string rawImage(const std::vector<std::string>& userSectors);

// The user data of block `lba` of a raw image (empty when the image is too short).
std::string userDataOf(const std::string& image, uint32_t lba);

}  // namespace quellmark::testing
