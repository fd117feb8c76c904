#include "builder/iso9660.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "builder/build_error.h"
#include "tests/support/error_message.h"

namespace quellmark::builder {
namespace {

using testing::errorMessage;

void putLittleEndian32(std::string& bytes, size_t offset, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string directoryRecord(const std::string& identifier, uint32_t extent, uint32_t size) {
    std::string record(33 + identifier.size() + (identifier.size() % 2 == 0 ? 1 : 0), '\0');
    record[0] = static_cast<char>(record.size());
    putLittleEndian32(record, 2, extent);
    putLittleEndian32(record, 10, size);
    record[32] = static_cast<char>(identifier.size());
    record.replace(33, identifier.size(), identifier);
    return record;
}

std::string rootSelfEntries() { return directoryRecord(std::string(1, '\0'), 20, 2048) + directoryRecord("\x01", 20, 2048); }

std::string patterned(size_t size, char seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7);
    return bytes;
}

// A raw image: 2352-byte sectors with the given user data at byte 24 of each.
class RawImage {
public:
    void put(uint32_t sector, const std::string& data) {
        for (size_t at = 0; at < data.size(); at += sectorDataSize) sectors_[sector++] = data.substr(at, sectorDataSize);
    }
    void putVolumeDescriptor(uint32_t rootExtent, uint32_t rootSize) {
        std::string descriptor(sectorDataSize, '\0');
        descriptor[0] = 1;
        descriptor.replace(1, 5, "CD001");
        putLittleEndian32(descriptor, 158, rootExtent);
        putLittleEndian32(descriptor, 166, rootSize);
        put(16, descriptor);
    }
    std::string bytes() const {
        const uint32_t count = sectors_.empty() ? 0 : sectors_.rbegin()->first + 1;
        std::string image(count * rawSectorSize, '\xEE');
        for (const auto& [sector, data] : sectors_) image.replace(sector * rawSectorSize + 24, data.size(), data);
        return image;
    }

private:
    std::map<uint32_t, std::string> sectors_;
};

std::string readProgram(const std::string& image, const std::string& isoName) {
    std::istringstream stream(image);
    const std::string root = readRootDirectory(stream);
    return readProgramFromRoot(stream, root, isoName);
}

TEST(Iso9660Test, ReadsTheProgramByItsIdentifierIgnoringCase) {
    const std::string program = patterned(3000, 'a');  // not a whole number of sectors
    RawImage image;
    image.putVolumeDescriptor(20, 2048);
    image.put(20, rootSelfEntries() + directoryRecord("SYSTEM.CNF;1", 30, 10) + directoryRecord("kqtr_041.70;1", 24, 3000));
    image.put(24, program + std::string(2 * sectorDataSize - program.size(), 'z'));
    EXPECT_EQ(readProgram(image.bytes(), "KQTR_041.70;1"), program);
}

TEST(Iso9660Test, AZeroLengthByteEndsItsSectorAndTheSearchGoesOnInTheNext) {
    // The decoy after the zero byte in sector one must never be read.
    std::string first = rootSelfEntries() + std::string(1, '\0') + directoryRecord("KQTR_041.70;1", 40, 16);
    first.resize(sectorDataSize, '\0');
    const std::string second = directoryRecord("KQTR_041.70;1", 24, 16);
    RawImage image;
    image.putVolumeDescriptor(20, 2 * sectorDataSize);
    image.put(20, first + second);
    image.put(24, "the real program");
    image.put(40, "a decoy program!");
    EXPECT_EQ(readProgram(image.bytes(), "kqtr_041.70;1"), "the real program");
}

TEST(Iso9660Test, ARecordReachingPastItsSectorEndMovesTheSearchToTheNextSector) {
    std::string directory;
    for (int i = 0; i < 10; ++i) {
        std::string filler = directoryRecord("FILLER" + std::to_string(i) + ";1", 30, 1);
        filler.resize(200, '\0');
        filler[0] = static_cast<char>(200);
        directory += filler;
    }
    std::string crossing = directoryRecord("CROSS;1", 30, 1);
    crossing.resize(60, '\0');
    crossing[0] = 60;  // ends 12 bytes into the next sector
    directory += crossing.substr(0, sectorDataSize - directory.size());
    directory += directoryRecord("GAME.EXE;1", 24, 4);
    EXPECT_EQ(findDirectoryRecord(directory, "GAME.EXE;1"), sectorDataSize);
}

TEST(Iso9660Test, IdentifiersCompareAsZeroTerminatedText) {
    const std::string directory = rootSelfEntries() + directoryRecord(std::string("GAME.EXE;1\0junk", 15), 24, 4);
    EXPECT_EQ(findDirectoryRecord(directory, "game.exe;1"), rootSelfEntries().size());
    EXPECT_FALSE(findDirectoryRecord(directory, "GAME.EXE"));
    EXPECT_FALSE(findDirectoryRecord(rootSelfEntries(), "X"));
}

TEST(Iso9660Test, ARecordCutOffBeforeItsIdentifierIsAnOutOfRangeError) {
    std::string directory = directoryRecord("GAME.EXE;1", 24, 4).substr(0, 30);
    EXPECT_THROW(findDirectoryRecord(directory, "OTHER;1"), std::out_of_range);
}

TEST(Iso9660Test, FailsWithTheUsersMessages) {
    RawImage good;
    good.putVolumeDescriptor(20, 2048);
    good.put(20, rootSelfEntries() + directoryRecord("GAME.EXE;1", 24, 5000));
    good.put(24, patterned(3 * sectorDataSize, 'p'));
    const std::string image = good.bytes();

    RawImage emptyRoot;
    emptyRoot.putVolumeDescriptor(20, 0);
    emptyRoot.put(20, rootSelfEntries() + directoryRecord("GAME.EXE;1", 24, 5000));

    RawImage noFileSystem;
    noFileSystem.put(16, std::string(sectorDataSize, '\0'));

    const std::pair<std::string, std::string> cases[] = {
        {image, "(no error)"},
        {image.substr(0, 16 * rawSectorSize + 24 + 2047), "The disc image is truncated."},
        {noFileSystem.bytes(), "The disc image has no readable file system."},
        {emptyRoot.bytes(), "The game program was not found on this disc image."},
        // The last program sector is cut inside its user data, past the bytes
        // the program needs: a partial sector still counts as truncated.
        {image.substr(0, 26 * rawSectorSize + 24 + 1000), "The disc image is truncated."},
        {image.substr(0, 25 * rawSectorSize), "The disc image is truncated."},
    };
    for (const auto& [bytes, message] : cases) {
        EXPECT_EQ(errorMessage([&] { readProgram(bytes, "GAME.EXE;1"); }), message);
    }
    EXPECT_THROW(readProgram(emptyRoot.bytes(), "MISSING;1"), BuildError);
}

TEST(Iso9660Test, ReadDiscSectorsReturnsExactlyTheCount) {
    RawImage image;
    image.put(3, patterned(2 * sectorDataSize, 'q'));
    std::istringstream stream(image.bytes());
    EXPECT_EQ(readDiscSectors(stream, 3, 0), "");
    EXPECT_EQ(readDiscSectors(stream, 3, 2049), patterned(2 * sectorDataSize, 'q').substr(0, 2049));
}

}  // namespace
}  // namespace quellmark::builder
