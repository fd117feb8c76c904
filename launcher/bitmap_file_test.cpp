#include "launcher/bitmap_file.h"

#include <gtest/gtest.h>

#include <vector>

namespace quellmark::launcher {
namespace {

uint32_t read32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

uint16_t read16(const std::string& bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

TEST(BitmapFileTest, WritesTopDownHeaderAndPixelsUnchanged) {
    std::vector<uint8_t> pixels(3 * 2 * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7);
    const std::string file = bitmapFileBytes(3, 2, pixels.data());

    ASSERT_EQ(file.size(), 54u + 24u);
    EXPECT_EQ(file.substr(0, 2), "BM");
    EXPECT_EQ(read32(file, 2), 78u);
    EXPECT_EQ(read32(file, 6), 0u);
    EXPECT_EQ(read32(file, 10), 54u);
    EXPECT_EQ(read32(file, 14), 40u);
    EXPECT_EQ(static_cast<int32_t>(read32(file, 18)), 3);
    EXPECT_EQ(static_cast<int32_t>(read32(file, 22)), -2);
    EXPECT_EQ(read16(file, 26), 1);
    EXPECT_EQ(read16(file, 28), 32);
    for (size_t field = 30; field < 54; field += 4) EXPECT_EQ(read32(file, field), 0u) << field;
    EXPECT_EQ(file.substr(54), std::string(pixels.begin(), pixels.end()));
}

TEST(BitmapFileTest, SizeOfTheScreenshotCanvas) {
    std::vector<uint8_t> pixels(1440 * 960 * 4, 0);
    const std::string file = bitmapFileBytes(1440, 960, pixels.data());
    EXPECT_EQ(file.size(), 54u + 1440u * 960u * 4u);
    EXPECT_EQ(read32(file, 2), 54u + 1440u * 960u * 4u);
}

}  // namespace
}  // namespace quellmark::launcher
