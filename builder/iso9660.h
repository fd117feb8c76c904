// Reading the game program out of a raw disc image (common/iso9660.h reads
// the file system), failing with the user's messages. Only the root
// directory is searched. Byte-level code: no <windows.h>, so it also builds
// natively.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>

#include "common/iso9660.h"

namespace quellmark::builder {

using iso9660::findDirectoryRecord;
using iso9660::rawSectorSize;
using iso9660::readLittleEndian32;
using iso9660::sectorDataSize;
using iso9660::sectorUserDataOffset;

// Exactly count bytes of user data from sector on; "The disc image is truncated."
// when any sector needed cannot be read whole.
std::string readDiscSectors(std::istream& image, uint32_t sector, uint32_t count);

// The primary volume descriptor check and the root directory's bytes,
// failing with the user's messages.
std::string readRootDirectory(std::istream& image);
// The root directory search and the program's bytes.
std::string readProgramFromRoot(std::istream& image, const std::string& root, const std::string& isoName);

}  // namespace quellmark::builder
