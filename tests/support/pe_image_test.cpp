#include "tests/support/pe_image.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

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

// A PE32+ image with one section at RVA 0x1000 (file offset 0x200) that
// holds the import table: one entry naming dll, then the closing zeros.
std::string importingImage(uint32_t nameAddress, const std::string& dll) {
    std::string image(0x300, '\0');
    putWord(image, 60, 128);
    image.replace(128, 4, std::string("PE\0\0", 4));
    image[128 + 6] = 1;                                   // one section
    image[128 + 20] = static_cast<char>(240);             // size of the optional header
    image[152] = 0x0B;                                    // PE32+ magic 0x20B
    image[153] = 0x02;
    putWord(image, 152 + 108, 16);                        // data directories
    putWord(image, 152 + 112 + 8, 0x1000);                // import table
    const size_t section = 152 + 240;
    putWord(image, section + 8, 0x100);
    putWord(image, section + 12, 0x1000);
    putWord(image, section + 16, 0x100);
    putWord(image, section + 20, 0x200);
    putWord(image, 0x200 + 12, nameAddress);
    image.replace(0x250, dll.size(), dll);
    return image;
}

TEST(PeImageTest, ImportedDllNamesComeFromTheImportTable) {
    EXPECT_EQ(importedDllNames(importingImage(0x1050, "KERNEL32.dll")), std::vector<std::string>{"KERNEL32.dll"});
    // A name outside every section, and one without its terminating zero.
    EXPECT_THROW(importedDllNames(importingImage(0x2050, "KERNEL32.dll")), std::invalid_argument);
    EXPECT_THROW(importedDllNames(importingImage(0x1050, std::string(0xB0, 'a'))), std::invalid_argument);
}

}  // namespace
}  // namespace quellmark::testing
