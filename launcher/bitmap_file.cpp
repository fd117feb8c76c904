#include "launcher/bitmap_file.h"

namespace quellmark::launcher {
namespace {

void put16(std::string& out, uint16_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

void put32(std::string& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

}  // namespace

std::string bitmapFileBytes(int32_t width, int32_t height, const uint8_t* pixels) {
    const uint32_t pixelBytes = static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 4;
    std::string out;
    out.reserve(BitmapHeaderSize + pixelBytes);
    out += "BM";
    put32(out, pixelBytes + BitmapHeaderSize);
    put16(out, 0);
    put16(out, 0);
    put32(out, BitmapHeaderSize);
    // The information header: negative height marks the rows as top-down.
    put32(out, 40);
    put32(out, static_cast<uint32_t>(width));
    put32(out, static_cast<uint32_t>(-height));
    put16(out, 1);
    put16(out, 32);
    for (int field = 0; field < 6; ++field) put32(out, 0);  // no compression, sizes and palette 0
    out.append(reinterpret_cast<const char*>(pixels), pixelBytes);
    return out;
}

}  // namespace quellmark::launcher
