// The bytes of a 32-bit top-down .bmp file: the 14-byte file header, the
// 40-byte information header the bitmap was created with and the pixels as
// they lie in a top-down DIB section (blue, green, red, unused per pixel).
// Byte-level code: no <windows.h>.
#pragma once

#include <cstdint>
#include <string>

namespace quellmark::launcher {

inline constexpr uint32_t BitmapHeaderSize = 54;

// pixels holds width * height * 4 bytes, top row first.
std::string bitmapFileBytes(int32_t width, int32_t height, const uint8_t* pixels);

}  // namespace quellmark::launcher
