#include "tests/support/pe_image.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/support/psx_exe_writer.h"

namespace quellmark::testing {
namespace {

std::string fakeImage() {
    std::string image(400, '\x5A');
    putWord(image, 60, 128);
    image.replace(128, 4, std::string("PE\0\0", 4));
    return image;
}

TEST(PeImageTest, NormalisedDigestIgnoresOnlyTimeStampAndChecksum) {
    const std::string image = fakeImage();
    std::string relinked = image;
    stampPeImage(relinked, 0x12345678, 0x9ABCDEF0);
    EXPECT_EQ(wordAt(relinked, 128 + 8), 0x12345678u);
    EXPECT_EQ(wordAt(relinked, 128 + 88), 0x9ABCDEF0u);
    EXPECT_NE(relinked, image);
    EXPECT_EQ(normalizedPeSha256(relinked), normalizedPeSha256(image));
    std::string changed = image;
    changed[128 + 92] ^= 1;
    EXPECT_NE(normalizedPeSha256(changed), normalizedPeSha256(image));
}

TEST(PeImageTest, RejectsWhatIsNoExecutable) {
    std::string noSignature = fakeImage();
    noSignature[129] = 'X';
    std::string pastTheEnd = fakeImage();
    putWord(pastTheEnd, 60, 400 - 91);
    pastTheEnd.replace(400 - 91, 4, std::string("PE\0\0", 4));
    for (const std::string& image : {std::string(63, '\0'), noSignature, pastTheEnd}) {
        EXPECT_THROW(normalizedPeSha256(image), std::invalid_argument);
    }
}

}  // namespace
}  // namespace quellmark::testing
