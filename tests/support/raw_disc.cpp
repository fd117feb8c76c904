#include "tests/support/raw_disc.h"

#include <stdexcept>

namespace quellmark::testing {
namespace {

// The address in the header counts from the start of the disc, which lies
// two seconds (150 frames) before logical block 0.
uint8_t bcd(uint32_t value) { return static_cast<uint8_t>(((value / 10) << 4) | (value % 10)); }

}  // namespace

std::string rawSector(uint32_t lba, const std::string& userData, uint8_t submode) {
    if (userData.size() > userDataSize) throw std::invalid_argument("user data longer than one sector");
    std::string sector(rawSectorSize, '\0');
    for (int i = 1; i <= 10; ++i) sector[i] = '\xFF';
    const uint32_t frames = lba + 150;
    sector[12] = static_cast<char>(bcd(frames / (75 * 60)));
    sector[13] = static_cast<char>(bcd((frames / 75) % 60));
    sector[14] = static_cast<char>(bcd(frames % 75));
    sector[15] = 2;  // mode 2
    // Subheader: file number, channel, submode, coding information, twice.
    for (int copy = 0; copy < 2; ++copy) sector[16 + copy * 4 + 2] = static_cast<char>(submode);
    sector.replace(userDataOffset, userData.size(), userData);
    return sector;
}

std::string rawImage(const std::vector<std::string>& userSectors) {
    std::string image;
    image.reserve(userSectors.size() * rawSectorSize);
    for (size_t lba = 0; lba < userSectors.size(); ++lba) image += rawSector(static_cast<uint32_t>(lba), userSectors[lba]);
    return image;
}

std::string userDataOf(const std::string& image, uint32_t lba) {
    const uint64_t start = static_cast<uint64_t>(lba) * rawSectorSize + userDataOffset;
    if (start + userDataSize > image.size()) return {};
    return image.substr(start, userDataSize);
}

}  // namespace quellmark::testing
