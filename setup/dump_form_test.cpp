#include "setup/dump_form.h"

#include <gtest/gtest.h>

#include "tests/support/cue_sheet.h"
#include "tests/support/demo_disc.h"
#include "tests/support/iso9660_writer.h"
#include "tests/support/raw_disc.h"

namespace quellmark::setup {
namespace {

std::string headOf(const std::string& bytes) { return bytes.substr(0, dumpHeadBytes); }

std::string isoImage() {
    const testing::IsoVolume volume = testing::buildIsoVolume("QUELLMARK", {{"SYSTEM.CNF;1", "BOOT = cdrom:\\A;1\r\n"}});
    std::string image;
    for (const std::string& block : volume.blocks) image += block;
    return image;
}

TEST(DumpFormTest, TellsEachFormByItsSignatureNotItsName) {
    const std::string raw = testing::rawImage({"", "", ""});
    const std::string iso = isoImage();
    struct Case {
        std::string bytes;
        std::string extension;
        DumpForm form;
    };
    const Case cases[] = {
        {raw, ".bin", DumpForm::RawImage},
        {raw, ".img", DumpForm::RawImage},
        {raw, ".cue", DumpForm::RawImage},
        {testing::cueSheet("a.bin"), ".cue", DumpForm::CueSheet},
        {testing::cueSheet("a.bin"), ".txt", DumpForm::CueSheet},
        {"\xEF\xBB\xBF\r\nREM x\r\n", ".CUE_", DumpForm::CueSheet},
        {"not a sheet", ".cue", DumpForm::CueSheet},  // the reader then says which line
        {iso, ".iso", DumpForm::Iso2048},
        {iso, ".bin", DumpForm::Iso2048},
        {iso + "x", ".iso", DumpForm::NotADiscImage},  // not whole 2048-byte sectors
        {"MComprHD" + std::string(120, '\0'), ".chd", DumpForm::Chd},
        {std::string("\0PBP\0\0\1\0", 8), ".pbp", DumpForm::Pbp},
        {std::string("ECM\0\x01", 5), ".bin", DumpForm::Ecm},
        {"PK\x03\x04" + std::string(26, '\0'), ".bin", DumpForm::Zip},
        {"PK\x05\x06" + std::string(18, '\0'), ".zip", DumpForm::Zip},
        {"7z\xBC\xAF\x27\x1C\x00\x04", ".7z", DumpForm::SevenZip},
        {std::string("Rar!\x1A\x07\x00", 7), ".rar", DumpForm::Rar},
        {std::string("Rar!\x1A\x07\x01\x00", 8), ".bin", DumpForm::Rar},
        // The descriptors of other tools' dumps; a Nero image is known by its name alone.
        {"[CloneCD]\r\nVersion=3\r\n", ".txt", DumpForm::CloneCdControl},
        {"\r\n[CloneCD]\r\n", ".ccd", DumpForm::CloneCdControl},
        {"MEDIA DESCRIPTOR\x01\x03", ".bin", DumpForm::AlcoholDescriptor},
        {raw, ".nrg", DumpForm::NeroImage},
        {"MZ\x90\x00", ".exe", DumpForm::NotADiscImage},
        {std::string(2352, '\0'), ".bin", DumpForm::NotADiscImage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension + " " + c.bytes.substr(0, 16));
        EXPECT_EQ(recogniseDumpForm(headOf(c.bytes), c.bytes.size(), c.extension), c.form);
    }
    EXPECT_EQ(recogniseDumpForm("", 0, ".bin"), DumpForm::Empty);
}

TEST(DumpFormTest, ExplainsEachFormThatCannotBeImported) {
    EXPECT_EQ(formMessage(DumpForm::Iso2048),
              "This is an ISO image with 2048-byte sectors; it lacks the raw sectors the game needs. Make a raw "
              ".bin/.cue dump of your disc.");
    EXPECT_EQ(formMessage(DumpForm::Zip), "This is a ZIP archive. Extract the archive first, then select the .cue "
                                          "file from it.");
    EXPECT_EQ(formMessage(DumpForm::Empty),
              "The selected file is empty. Select the .cue or .bin file of your disc dump.");
    EXPECT_EQ(trackFileFormMessage("Track 2.bin.ecm", DumpForm::Ecm),
              "The track file Track 2.bin.ecm is an ECM file, a disc image with its error-correction data removed. "
              "Restore the .bin with the tool that made it, then select the .cue file.");
    for (const DumpForm form : {DumpForm::Iso2048, DumpForm::Chd, DumpForm::Pbp, DumpForm::Ecm, DumpForm::Zip,
                                DumpForm::SevenZip, DumpForm::Rar}) {
        EXPECT_TRUE(isPackedForm(form));
        EXPECT_FALSE(formMessage(form).empty());
    }
    EXPECT_FALSE(isPackedForm(DumpForm::RawImage));
    EXPECT_FALSE(isPackedForm(DumpForm::NotADiscImage));  // an audio track does not open with a sector's sync
}

}  // namespace
}  // namespace quellmark::setup
