#include "tests/support/raw_disc.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quellmark::testing {
namespace {

TEST(RawDiscTest, SectorHasSyncAddressSubheaderAndUserDataAt24) {
    const std::string user = std::string(2000, 'u');
    const std::string sector = rawSector(16, user);
    ASSERT_EQ(sector.size(), 2352u);
    EXPECT_EQ(sector.substr(0, 12), std::string("\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00", 12));
    // Block 16 lies 166 frames into the disc: 00:02:16, BCD, mode 2.
    EXPECT_EQ(sector.substr(12, 4), std::string("\x00\x02\x16\x02", 4));
    EXPECT_EQ(sector.substr(16, 8), std::string("\x00\x00\x08\x00\x00\x00\x08\x00", 8));
    EXPECT_EQ(sector.substr(24, 2000), user);
    EXPECT_EQ(sector.substr(2024), std::string(2352 - 2024, '\0'));
}

TEST(RawDiscTest, AddressCarriesIntoMinutes) {
    // 4500 + 150 frames = 62 seconds = 01:02:00.
    EXPECT_EQ(rawSector(4500, "").substr(12, 3), std::string("\x01\x02\x00", 3));
    // 74 frames past a second boundary: frame 74 is BCD 0x74.
    EXPECT_EQ(rawSector(74, "").substr(12, 3), std::string("\x00\x02\x74", 3));
}

TEST(RawDiscTest, ImageRoundTripsUserData) {
    const std::string image = rawImage({std::string(2048, 'a'), "short", std::string(2048, 'c')});
    ASSERT_EQ(image.size(), 3u * 2352);
    EXPECT_EQ(userDataOf(image, 0), std::string(2048, 'a'));
    EXPECT_EQ(userDataOf(image, 1), "short" + std::string(2043, '\0'));
    EXPECT_EQ(userDataOf(image, 2), std::string(2048, 'c'));
    EXPECT_EQ(userDataOf(image, 3), "");
    EXPECT_THROW(rawSector(0, std::string(2049, 'x')), std::invalid_argument);
}

}  // namespace
}  // namespace quellmark::testing
