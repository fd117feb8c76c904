// Writes the disc image of a kit (streamed, so a 700 MB image never sits
// in memory) and reports its size and digest.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/support/kit.h"

namespace quellmark::testing {

struct WrittenDisc {
    uint64_t size = 0;
    std::string sha256;
};

// program is the correct program; the fault decides what the image holds.
WrittenDisc writeDiscImage(const std::filesystem::path& image, const std::string& program, const KitOptions& options);

}  // namespace quellmark::testing
