#include "setup/dump_diagnosis.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/demo_disc.h"
#include "tests/support/kit_disc.h"
#include "tests/support/raw_disc.h"
#include "tests/support/test_folder.h"

namespace quellmark::setup {
namespace {

// A disc of two tracks as the demo's: a data track of 1598 sectors, then an
// audio track of 450 with its INDEX 00 two seconds before its INDEX 01.
const std::string digestA(64, 'a');
const std::string digestB(64, 'b');
const std::string digestC(64, 'c');
const DiscIdentity twoTracks{2048ull * 2352, std::string(64, 'd'), "MODE2/2352 0, AUDIO 1598 1748", {digestA, digestB}};
constexpr uint64_t trackOneBytes = 1598ull * 2352;
constexpr uint64_t trackTwoBytes = 450ull * 2352;

DataTrack dataTrack(uint64_t sectors, std::optional<std::string> boot = std::string(supportedBootProgram)) {
    return {sectors, 1598, std::move(boot)};
}

DumpFacts lone(const std::string& name, uint64_t size, const std::string& sha256, DataTrack data) {
    return {{{name, size, sha256}}, false, sha256, data};
}

DumpFacts split(uint64_t first, uint64_t second, DataTrack data, const std::string& firstSha = digestA) {
    return {{{"Track 1.bin", first, firstSha}, {"Track 2.bin", second, digestC}}, true, digestC, data, {first, second}};
}

// One file holding both tracks, as a CloneCD, Alcohol 120% or Nero dump's descriptor lays them out.
DumpFacts described(uint64_t first, uint64_t second, DataTrack data) {
    return {{{"Q.img", first + second, digestC, 2}}, true, digestC, data, {first, second}};
}

TEST(DumpDiagnosisTest, SaysWhatTheDumpIsMostSpecificFirst) {
    struct Case {
        const char* name;
        DumpFacts dump;
        std::string message;
    };
    const Case cases[] = {
        {"track 2 chosen alone, known by its digest", lone("T2.bin", trackTwoBytes, digestB, {450, {}, {}}),
         "The file T2.bin is track 2 of 2 of the supported disc, and no .cue sheet beside it names it: put the "
         "dump's .cue sheet and all its track files in one folder, then select the sheet."},
        {"track 1 chosen alone, known by its boot program and size",
         lone("T1.bin", trackOneBytes, digestC, dataTrack(1598)),
         "The file T1.bin is track 1 of 2 of the supported disc, and no .cue sheet beside it names it: put the "
         "dump's .cue sheet and all its track files in one folder, then select the sheet."},
        {"another release", lone("Q.bin", twoTracks.size, digestC, dataTrack(1598, "KQTR_041.71")),
         "This is KQTR-04171, not KQTR-04170: another release, region or revision of the game. Select a dump of the "
         "Quellmark USA release KQTR-04170."},
        {"another release beats a short track", split(trackOneBytes, 100, dataTrack(1598, "KQTE_999.99")),
         "This is KQTE-99999, not KQTR-04170: another release, region or revision of the game. Select a dump of the "
         "Quellmark USA release KQTR-04170."},
        {"a split dump whose second track file is short", split(trackOneBytes, 100 * 2352, dataTrack(1598)),
         "The track file Track 2.bin is incomplete: it is shorter than that track of the supported disc. Copy or "
         "dump it again."},
        {"a split dump whose first track file is short", split(trackOneBytes - 2352, trackTwoBytes, dataTrack(1597)),
         "The track file Track 1.bin is incomplete: it is shorter than that track of the supported disc. Copy or "
         "dump it again."},
        {"one file of two tracks whose second is short", described(trackOneBytes, 100 * 2352, dataTrack(1598)),
         "Track 2 of your dump (in Q.img) is shorter than that track of the supported disc: the dump is "
         "incomplete. Copy or dump it again."},
        {"the first track alone, cut by a sector", lone("T1.bin", trackOneBytes - 2352, digestC, dataTrack(1597)),
         "The file T1.bin is the first track of the supported disc, cut short, and alone: the .cue sheet and its "
         "other track are not beside it. Copy the whole dump again (its .cue sheet and all its track files) into "
         "one folder, then select the sheet."},
        {"a whole image cut short", lone("Q.bin", twoTracks.size - 2352, digestC, dataTrack(1598)),
         "The file Q.bin is incomplete: it is shorter than the supported disc. Copy or dump it again."},
        {"split track files together short, their layout unknown",
         {{{"A.bin", trackOneBytes, digestA, 2}, {"B.bin", 2352, digestC, 1}}, true, digestC, dataTrack(1598)},
         "The track files of your dump are incomplete: together they are shorter than the supported disc. Copy or "
         "dump it again."},
        {"a data track shorter than its file system, no boot program read",
         lone("Q.bin", twoTracks.size + 2352, digestC, dataTrack(1000, std::nullopt)),
         "The file Q.bin is incomplete: it ends before the file system of its data track does. Copy or dump it "
         "again."},
        {"the right release, other bytes", lone("Q.bin", twoTracks.size, digestC, dataTrack(1598)),
         "This dump is of the supported release, but its content differs from the supported disc: it is damaged or "
         "modified. Dump your disc again (clean the disc; a slower read speed helps)."},
        {"nothing tells", lone("Q.bin", 12345, digestC, {5, {}, {}}),
         "This dump is not the supported disc, and no game program on it tells which disc it is. Select a dump of "
         "the Quellmark USA release KQTR-04170."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Diagnosis diagnosis = diagnoseDump(c.dump, twoTracks);
        EXPECT_EQ(diagnosis.message, c.message);
        // The figures are for the details: the dump's files, the disc and each of its tracks, the data track, the boot program.
        EXPECT_EQ(diagnosis.details.size(), c.dump.files.size() + (c.dump.files.size() > 1 ? 1 : 0) + 1 + 2 + 2);
        // No figure in the player's sentence: they are in the details.
        EXPECT_EQ(diagnosis.message.find(" bytes"), std::string::npos);
        EXPECT_EQ(diagnosis.message.find("SHA-256"), std::string::npos);
    }
}

// The data track's own file system and SYSTEM.CNF, read from the demo disc;
// a stream that ends early leaves them unknown rather than failing.
TEST(DumpDiagnosisTest, ReadsTheDataTracksVolumeAndBootProgram) {
    testing::TestFolder folder;
    testing::writeDiscImage(folder / "disc.bin", testing::demoProgram(), testing::KitOptions{});
    std::ifstream image(folder / "disc.bin", std::ios::binary);
    const DataTrack data = readDataTrack(image, 1598);
    EXPECT_EQ(data.sectors, 1598u);
    EXPECT_EQ(data.volumeSectors, std::optional<uint32_t>(1598));
    EXPECT_EQ(data.bootProgram, std::optional<std::string>(supportedBootProgram));

    std::istringstream cut(std::string(10 * testing::rawSectorSize, '\0'));
    const DataTrack unknown = readDataTrack(cut, 10);
    EXPECT_EQ(unknown.volumeSectors, std::nullopt);
    EXPECT_EQ(unknown.bootProgram, std::nullopt);
}

}  // namespace
}  // namespace quellmark::setup
