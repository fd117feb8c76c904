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

}  // namespace
}  // namespace quellmark::setup
