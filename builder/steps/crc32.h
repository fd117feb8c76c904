// The common CRC-32 of zlib and PNG, as 8 upper-case hex digits. The kernel
// recipe names captured memory pages by it. Byte-level code: no <windows.h>.
#pragma once

#include <string>

namespace quellmark::builder {

std::string crc32Hex(const std::string& bytes);

}  // namespace quellmark::builder
