#include "builder/steps/crc32.h"

#include <gtest/gtest.h>

namespace quellmark::builder {
namespace {

TEST(Crc32Test, MatchesTheZlibCheckValues) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "00000000"},
        {"123456789", "CBF43926"},
        {"The quick brown fox jumps over the lazy dog", "414FA339"},
        {std::string(1, '\0'), "D202EF8D"},
        {std::string(4096, '\xFF'), "F154670A"},
    };
    for (const auto& [bytes, crc] : cases) EXPECT_EQ(crc32Hex(bytes), crc) << bytes.size();
}

}  // namespace
}  // namespace quellmark::builder
