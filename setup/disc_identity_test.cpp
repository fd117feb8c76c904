#include "setup/disc_identity.h"

#include <gtest/gtest.h>

namespace quellmark::setup {
namespace {

const DiscIdentity needed{2048ull * 2352, "3fe49ada0bd817c584a3c86ce07103b56321d72d6284474c3f3a8b6accf1ef6e"};
const std::string otherDigest = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

TEST(DiscIdentityTest, SaysWhatWasFoundAgainstWhatIsNeededAndTheLikelyCause) {
    EXPECT_EQ(notTheSupportedDiscMessage({2047ull * 2352, otherDigest}, needed),
              "This dump is not the supported disc: found 4814544 bytes, SHA-256 0123456789ab, needed 4816896 bytes, "
              "SHA-256 3fe49ada0bd8. It has 2047 sectors where the supported disc has 2048: it is another release, "
              "region or revision. The supported one is the Quellmark USA release KQTR-04170.");
    EXPECT_EQ(notTheSupportedDiscMessage({needed.size, otherDigest}, needed),
              "This dump is not the supported disc: found 4816896 bytes, SHA-256 0123456789ab, needed 4816896 bytes, "
              "SHA-256 3fe49ada0bd8. The size is right but the content differs: the dump is damaged or modified. "
              "Dump your disc again.");
    EXPECT_EQ(notTheSupportedDiscMessage({needed.size - 1, otherDigest}, needed),
              "This dump is not the supported disc: found 4816895 bytes, SHA-256 0123456789ab, needed 4816896 bytes, "
              "SHA-256 3fe49ada0bd8. Its size is not a whole number of 2352-byte sectors: the dump is incomplete or "
              "damaged. Dump your disc again.");
}

// The disc's sheet comes from its layout alone; an empty layout is one data track.
TEST(DiscIdentityTest, TheDiscsSheetIsWrittenFromItsLayout) {
    DiscIdentity disc = needed;
    EXPECT_EQ(discSheet(disc, "Quellmark.bin"),
              "FILE \"Quellmark.bin\" BINARY\r\n  TRACK 01 MODE2/2352\r\n    INDEX 01 00:00:00\r\n");
    disc.tracks = "MODE2/2352 0, AUDIO 1598 1748,AUDIO 1900";
    EXPECT_EQ(discSheet(disc, "Quellmark.bin"),
              "FILE \"Quellmark.bin\" BINARY\r\n  TRACK 01 MODE2/2352\r\n    INDEX 01 00:00:00\r\n"
              "  TRACK 02 AUDIO\r\n    INDEX 00 00:21:23\r\n    INDEX 01 00:23:23\r\n"
              "  TRACK 03 AUDIO\r\n    INDEX 01 00:25:25\r\n");
}

TEST(DiscIdentityTest, ALayoutThatDoesNotReadIsRefused) {
    for (const char* layout :
         {"MODE2/2352", "MODE1/2048 0", "AUDIO 1 2 3", "AUDIO x", "MODE2/2352 0,,AUDIO 5", "MODE2/2352 0 x"}) {
        EXPECT_THROW(discTracks(layout), std::invalid_argument) << layout;
    }
}

}  // namespace
}  // namespace quellmark::setup
