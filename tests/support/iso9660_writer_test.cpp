#include "tests/support/iso9660_writer.h"

#include <gtest/gtest.h>

#include "tests/support/disc_reader.h"
#include "tests/support/psx_exe_writer.h"
#include "tests/support/raw_disc.h"

namespace quellmark::testing {
namespace {

std::vector<IsoEntry> twoBlockRoot() {
    std::vector<IsoEntry> entries{{"SYSTEM.CNF;1", "BOOT"}, {"XA", "", true}};
    for (int i = 0; i < 10; ++i) entries.push_back({"FILE" + std::to_string(i) + ".DAT;1", std::string(3000, 'a' + i)});
    entries.push_back({"MAIN.EXE;1", std::string(5000, 'm'), false, true});
    entries.push_back({"LAST.DAT;1", std::string(10, 'z')});
    return entries;
}

std::string imageOf(const IsoVolume& volume) {
    std::vector<std::string> blocks = volume.blocks;
    blocks.resize(volume.volumeBlocks, std::string(2048, '\0'));
    return rawImage(blocks);
}

TEST(Iso9660WriterTest, DescriptorAtBlock16PointsAtTheRootDirectory) {
    const IsoVolume volume = buildIsoVolume("QUELLMARK", twoBlockRoot(), 100);
    const std::string pvd = volume.blocks[16];
    EXPECT_EQ(pvd[0], 1);
    EXPECT_EQ(pvd.substr(1, 6), std::string("CD001\x01", 6));
    EXPECT_EQ(pvd.substr(40, 9), "QUELLMARK");
    EXPECT_EQ(wordAt(pvd, 80), 100u);  // volume space size, padding included
    EXPECT_EQ(wordAt(pvd, 128) & 0xFFFF, 2048u);
    EXPECT_EQ(wordAt(pvd, 158), volume.root.block);
    EXPECT_EQ(wordAt(pvd, 166), volume.root.size);
    EXPECT_EQ(volume.root.size, 2u * 2048);  // the forced break makes the root two blocks long
    EXPECT_EQ(static_cast<unsigned char>(volume.blocks[17][0]), 0xFFu);  // terminator
    EXPECT_EQ(volume.blocks[17].substr(1, 5), "CD001");
    // The path tables list the root and the subdirectory.
    EXPECT_EQ(wordAt(volume.blocks[18], 2), volume.root.block);
    EXPECT_EQ(volume.blocks[18].substr(18, 2), "XA");
}

TEST(Iso9660WriterTest, RecordsReadBackAcrossTwoRootBlocks) {
    const std::vector<IsoEntry> entries = twoBlockRoot();
    const IsoVolume volume = buildIsoVolume("QUELLMARK", entries);
    const std::string image = imageOf(volume);
    const auto records = readRootDirectory(image);
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), entries.size() + 2);
    EXPECT_EQ((*records)[0].identifier, std::string(1, '\0'));
    EXPECT_EQ((*records)[1].identifier, std::string(1, '\1'));
    EXPECT_TRUE((*records)[0].directory);
    for (size_t i = 0; i < entries.size(); ++i) {
        const DiscRecord& record = (*records)[i + 2];
        EXPECT_EQ(record.identifier, entries[i].identifier);
        EXPECT_EQ(record.directory, entries[i].directory);
        if (!entries[i].directory) {
            EXPECT_EQ(readExtent(image, record.block, record.size), entries[i].bytes) << record.identifier;
        }
    }
    // The program opens the second block; the first block ends in zeros.
    const DiscRecord& main = (*records)[entries.size()];
    EXPECT_EQ(main.identifier, "MAIN.EXE;1");
    EXPECT_EQ(main.offset, 2048u);
    const DiscRecord& before = (*records)[entries.size() - 1];
    EXPECT_LT(before.offset + 200, 2048u);
    // Even identifier lengths get a padding byte: 33 + 10 + 1.
    EXPECT_EQ(directoryRecord("MAIN.EXE;1", {20, 5000}, false).size(), 44u);
    EXPECT_EQ(directoryRecord("XA", {20, 2048}, true).size(), 36u);
}

TEST(Iso9660WriterTest, ARecordThatDoesNotFitMovesToTheNextBlock) {
    std::vector<IsoEntry> entries;
    for (int i = 0; i < 60; ++i) entries.push_back({std::to_string(100 + i).append(".BIN;1"), "x"});
    const IsoVolume volume = buildIsoVolume("V", entries);
    const auto records = readRootDirectory(imageOf(volume));
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 62u);
    for (const DiscRecord& record : *records) {
        const uint32_t length = static_cast<uint32_t>(directoryRecord(record.identifier, {}, false).size());
        EXPECT_EQ(record.offset / 2048, (record.offset + length - 1) / 2048) << record.identifier;
    }
}

}  // namespace
}  // namespace quellmark::testing
