#include "tests/support/base64.h"

#include <gtest/gtest.h>

#include "tests/support/crc32.h"

namespace quellmark::testing {
namespace {

TEST(Base64Test, EncodesTheStandardVectorsAndDecodesThemBack) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xFF\xFE", "//4="},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(base64Encode(bytes), text);
        EXPECT_EQ(base64Decode(text), bytes);
    }
    EXPECT_EQ(base64Decode("Zm9v\r\nYg==  "), "foob");
    EXPECT_EQ(base64Decode("Z"), "");
}

TEST(Crc32Test, MatchesTheCheckValue) {
    EXPECT_EQ(crc32Text("123456789"), "CBF43926");
    EXPECT_EQ(crc32Text(""), "00000000");
}

}  // namespace
}  // namespace quellmark::testing
