#include "setup/disc_identity.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "common/files.h"
#include "common/sha256.h"
#include "tests/support/demo_disc.h"
#include "tests/support/kit_disc.h"
#include "tests/support/test_folder.h"

namespace quellmark::setup {
namespace {

const DiscIdentity needed{2048ull * 2352, "3fe49ada0bd817c584a3c86ce07103b56321d72d6284474c3f3a8b6accf1ef6e"};
const std::string otherDigest = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// The defaults the build is configured with are the demo disc's, derived
// from its image: a split dump of it holds exactly these tracks.
TEST(DiscIdentityTest, TheSupportedDiscIsTheDemoDisc) {
    testing::TestFolder folder;
    const testing::WrittenDisc written =
        testing::writeDiscImage(folder / "disc.bin", testing::demoProgram(), testing::KitOptions{});
    const std::string image = readFileBytes(folder / "disc.bin");
    const DiscIdentity& disc = supportedDisc();
    EXPECT_EQ(disc.size, written.size);
    EXPECT_EQ(disc.sha256, written.sha256);
    std::vector<std::string> tracks;
    uint64_t at = 0;
    for (const uint64_t size : discTrackSizes(disc)) {
        tracks.push_back(sha256Hex(image.substr(at, size)));
        at += size;
    }
    EXPECT_EQ(at, image.size());
    EXPECT_EQ(disc.trackSha256, tracks);
    EXPECT_EQ(discTrackSizes(disc), (std::vector<uint64_t>{1598ull * 2352, 450ull * 2352}));
}

TEST(DiscIdentityTest, TheBootProgramIsReadFromSystemCnfAndNamedByItsCode) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"BOOT = cdrom:\\KQTR_041.70;1\r\nTCB = 4\r\n", "KQTR_041.70"},
        {"  boot=cdrom:KQTE_999.99;1 arg\n", "KQTE_999.99"},
        {"BOOT2 = cdrom0:\\X.ELF;1\nBOOT = cdrom:\\A/B/GAME.EXE;1\n", "GAME.EXE"},
        {"TCB = 4\r\nEVENT = 10\r\n", std::nullopt},
        {"BOOT = cdrom:\\\r\n", std::nullopt},
    };
    for (const auto& [systemCnf, program] : cases) EXPECT_EQ(bootProgramOf(systemCnf), program) << systemCnf;
    EXPECT_EQ(discCodeOf("KQTR_041.71"), "KQTR-04171");
    EXPECT_EQ(discCodeOf("kqte_999.99"), "KQTE-99999");
    EXPECT_EQ(discCodeOf("GAME.EXE"), "GAME.EXE");
    EXPECT_TRUE(sameBootProgram("kqtr_041.70", supportedBootProgram));
    EXPECT_EQ(discCodeOf(supportedBootProgram), supportedDiscCode);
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

TEST(DiscIdentityTest, ALayoutOrDigestListThatDoesNotReadIsRefused) {
    for (const char* layout :
         {"MODE2/2352", "MODE1/2048 0", "AUDIO 1 2 3", "AUDIO x", "MODE2/2352 0,,AUDIO 5", "MODE2/2352 0 x"}) {
        EXPECT_THROW(discTracks(layout), std::invalid_argument) << layout;
    }
    DiscIdentity outOfOrder = needed;
    outOfOrder.tracks = "MODE2/2352 0, AUDIO 1598, AUDIO 1500";
    EXPECT_THROW(discTrackSizes(outOfOrder), std::invalid_argument);
    EXPECT_EQ(digestList(" " + needed.sha256 + " ,\t" + otherDigest),
              (std::vector<std::string>{needed.sha256, otherDigest}));
    for (const std::string& list :
         {needed.sha256 + ",," + otherDigest, needed.sha256.substr(1), std::string(64, 'A')}) {
        EXPECT_THROW(digestList(list), std::invalid_argument) << list;
    }
}

}  // namespace
}  // namespace quellmark::setup
