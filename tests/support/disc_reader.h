// Reads back what the disc writers wrote, following the structures (block
// 16 descriptor, root directory records, extents) rather than the writers'
// own bookkeeping, so the writers' tests and the kit's tests can check the
// layout. Byte-level code: no <windows.h>.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quellmark::testing {

struct DiscRecord {
    std::string identifier;
    uint32_t block = 0;
    uint32_t size = 0;
    bool directory = false;
    uint32_t offset = 0;  // of the record within the root directory data
};

// The root directory's records ("." and ".." included), or nothing when
// block 16 holds no primary volume descriptor or the image is too short.
std::optional<std::vector<DiscRecord>> readRootDirectory(const std::string& image);
// The bytes of a file's extent, or nothing when the image is too short.
std::optional<std::string> readExtent(const std::string& image, uint32_t block, uint32_t size);

}  // namespace quellmark::testing
