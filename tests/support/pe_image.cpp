/*
 * Reads and patches Windows executable images held in a string, using byte offsets alone. Every
 * entry point starts at peHeaderOffset, which rejects an image too short for the fields that are
 * stamped later. The import reader goes on from there through the section table, which it needs to
 * turn relative virtual addresses into file offsets. Malformed input ends in
 * std::invalid_argument.
 */
#include "tests/support/pe_image.h"

#include <stdexcept>

#include "common/sha256.h"
#include "tests/support/psx_exe_writer.h"

namespace quellmark::testing {

// The word at offset 60 holds the header's position, hence the minimum of 64 bytes. The checksum
// at +88 ends at +92, so that much must fit: in a 400-byte image a header at 309 fails, as 309 +
// 92 = 401. The sum is made in 64 bits so that a huge offset cannot wrap round.
uint32_t peHeaderOffset(const std::string& image) {
    if (image.size() < 64) throw std::invalid_argument("not an executable");
    const uint32_t pe = wordAt(image, 60);
    if (static_cast<uint64_t>(pe) + 92 > image.size() || image.compare(pe, 4, std::string("PE\0\0", 4)) != 0) {
        throw std::invalid_argument("not an executable");
    }
    return pe;
}

void stampPeImage(std::string& image, uint32_t timeStamp, uint32_t checksum) {
    const uint32_t pe = peHeaderOffset(image);
    putWord(image, pe + 8, timeStamp);
    putWord(image, pe + 88, checksum);
}

namespace {

// Reads up to four bytes, lowest first: 0B 02 gives 0x20B. The range check comes first, so a bad
// offset throws instead of reading past the end.
uint32_t littleEndian(const std::string& image, uint64_t offset, int bytes) {
    if (offset + static_cast<uint64_t>(bytes) > image.size()) throw std::invalid_argument("damaged executable");
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(image[offset + i]);
    return value;
}

struct Section {
    uint32_t address;
    uint32_t size;
    uint32_t fileOffset;
};

// The file offset of a relative virtual address.
uint64_t fileOffsetOf(const std::vector<Section>& sections, uint32_t address) {
    // Subtracting after the lower bound is checked avoids an overflow in address + size. With a
    // section at 0x1000 stored at file offset 0x200, address 0x1050 gives 0x250.
    for (const Section& section : sections) {
        if (address >= section.address && address - section.address < section.size) {
            return static_cast<uint64_t>(section.fileOffset) + (address - section.address);
        }
    }
    throw std::invalid_argument("damaged executable");
}

std::string nameAt(const std::string& image, uint64_t offset) {
    const size_t end = offset < image.size() ? image.find('\0', offset) : std::string::npos;
    if (end == std::string::npos) throw std::invalid_argument("damaged executable");
    return image.substr(offset, end - offset);
}

}  // namespace

std::vector<std::string> importedDllNames(const std::string& image) {
    const uint64_t pe = peHeaderOffset(image);
    const uint32_t sectionCount = littleEndian(image, pe + 6, 2);
    const uint64_t optional = pe + 24;
    const uint64_t sectionTable = optional + littleEndian(image, pe + 20, 2);
    // PE32+ (0x20B) has 64-bit fields before the data directories, PE32 does not.
    const uint64_t directories = optional + (littleEndian(image, optional, 2) == 0x20B ? 112 : 96);
    const uint32_t directoryCount = littleEndian(image, directories - 4, 4);

    std::vector<Section> sections;
    for (uint32_t i = 0; i < sectionCount; ++i) {
        const uint64_t entry = sectionTable + 40ull * i;
        const uint32_t virtualSize = littleEndian(image, entry + 8, 4);
        const uint32_t rawSize = littleEndian(image, entry + 16, 4);
        // The smaller size counts: memory beyond the raw size has no bytes in the file, and raw
        // bytes beyond the virtual size are padding.
        sections.push_back({littleEndian(image, entry + 12, 4), virtualSize > rawSize ? rawSize : virtualSize,
                            littleEndian(image, entry + 20, 4)});
    }

    // Directory 1 is the import table (20-byte entries, the name at +12);
    // directory 13 the delay-import table (32-byte entries, the name at +4).
    // Both end with an entry of zeros.
    struct Table {
        uint32_t directory;
        uint32_t entrySize;
        uint32_t nameField;
    };
    std::vector<std::string> names;
    for (const Table table : {Table{1, 20, 12}, Table{13, 32, 4}}) {
        // An image may declare fewer directories than the usual 16, so an index past the count
        // must not be read.
        if (table.directory >= directoryCount) continue;
        const uint32_t address = littleEndian(image, directories + 8ull * table.directory, 4);
        if (address == 0) continue;
        // A zero name field ends the table. If that entry is missing, the walk ends in an
        // exception at the latest when it leaves the image.
        for (uint64_t entry = fileOffsetOf(sections, address);; entry += table.entrySize) {
            const uint32_t nameAddress = littleEndian(image, entry + table.nameField, 4);
            if (nameAddress == 0) break;
            names.push_back(nameAt(image, fileOffsetOf(sections, nameAddress)));
        }
    }
    return names;
}

std::string normalizedPeSha256(const std::string& image) {
    std::string copy = image;
    stampPeImage(copy, 0, 0);
    return sha256Hex(copy);
}

}  // namespace quellmark::testing
