#include "builder/steps/base64.h"

#include <gtest/gtest.h>

namespace quellmark::builder {
namespace {

// RFC 4648 test vectors.
const std::pair<std::string, std::string> vectors[] = {
    {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
};

TEST(Base64Test, EncodesTheStandardVectors) {
    for (const auto& [bytes, text] : vectors) EXPECT_EQ(base64Encode(bytes), text);
    EXPECT_EQ(base64Encode(std::string("\xFB\xFF\x00", 3)), "+/8A");
}

TEST(Base64Test, LenientDecodingInvertsEncodingForAllByteValues) {
    for (const auto& [bytes, text] : vectors) EXPECT_EQ(base64DecodeLenient(text), bytes);
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(base64DecodeLenient(base64Encode(all)), all);
}

TEST(Base64Test, LenientDecodingSkipsForeignCharactersAndDropsLeftOverBits) {
    EXPECT_EQ(base64DecodeLenient("Zm9v\r\nYm Fy"), "foobar");
    EXPECT_EQ(base64DecodeLenient("Z=m=8"), "fo");    // padding in the middle is just skipped
    EXPECT_EQ(base64DecodeLenient("Zm9vY"), "foo");   // six bits left over: dropped
    EXPECT_EQ(base64DecodeLenient("!!==\t"), "");     // no alphabet character at all
    EXPECT_EQ(base64DecodeLenient("Z"), "");          // a single one
    EXPECT_EQ(base64DecodeLenient("\xC3\xA9Zg=="), "f");
}

}  // namespace
}  // namespace quellmark::builder
