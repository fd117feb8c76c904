#include "builder/steps/crc32.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace quellmark::builder {
namespace {

const std::array<uint32_t, 256>& crcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> entries{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    return table;
}

}  // namespace

std::string crc32Hex(const std::string& bytes) {
    const auto& table = crcTable();
    uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes) crc = table[(crc ^ static_cast<uint8_t>(byte)) & 0xFF] ^ (crc >> 8);
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(crc ^ 0xFFFFFFFFu));
    return text;
}

}  // namespace quellmark::builder
