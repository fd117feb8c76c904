// The CRC-32 of zlib and PNG as 8 upper-case hex digits: how the recipe
// names kernel pages. The test oracle's own copy. Byte-level code.
#pragma once

#include <string>

namespace quellmark::testing {

std::string crc32Text(const std::string& bytes);

}  // namespace quellmark::testing
