// Writes the ISO 9660 file system of a disc image as 2048-byte logical
// blocks: the system area, the primary volume descriptor at block 16 and
// its terminator, the two path tables, a root directory that may span
// several blocks, empty subdirectories and the files. The blocks become raw
// sectors with rawImage. Byte-level code: no <windows.h>.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quellmark::testing {

struct IsoEntry {
    std::string identifier;        // as recorded, version suffix included ("KQTR_041.70;1")
    std::string bytes;             // the file's contents; ignored for a directory
    bool directory = false;        // an empty subdirectory
    bool startsNewSector = false;  // its record opens the next root-directory block
};

struct IsoExtent {
    uint32_t block = 0;
    uint32_t size = 0;
};

struct IsoVolume {
    std::vector<std::string> blocks;  // user data of blocks 0, 1, ..., each 2048 bytes
    uint32_t volumeBlocks = 0;        // the volume's size; the blocks past `blocks` are zero
    IsoExtent root;
    std::vector<IsoExtent> entries;   // where each entry ended up, in entry order
};

// minimumBlocks makes the volume at least that long; the padding blocks
// are not stored (a large image is streamed out), only counted.
IsoVolume buildIsoVolume(const std::string& volumeId, const std::vector<IsoEntry>& entries,
                         uint32_t minimumBlocks = 0);

// One directory record: length, extent and size in both byte orders, a
// fixed recording date, flags (2 = directory) and the identifier, padded to
// an even length.
std::string directoryRecord(const std::string& identifier, IsoExtent extent, bool directory);

}  // namespace quellmark::testing
