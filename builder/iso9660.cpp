#include "builder/iso9660.h"

#include "builder/build_error.h"

namespace quellmark::builder {
namespace {

constexpr uint32_t volumeDescriptorSector = 16;

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The identifier as a C string: everything from the first zero byte on is ignored.
std::string untilZero(const std::string& text) { return text.substr(0, text.find('\0')); }

bool sameIdentifier(const std::string& recorded, const std::string& wanted) {
    const std::string a = untilZero(recorded);
    const std::string b = untilZero(wanted);
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    }
    return true;
}

}  // namespace

uint32_t readLittleEndian32(const std::string& bytes, size_t offset) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + i])) << (8 * i);
    return value;
}

std::string readDiscSectors(std::istream& image, uint32_t sector, uint32_t count) {
    std::string result;
    uint64_t next = sector;
    while (result.size() < count) {
        image.seekg(static_cast<std::streamoff>(next * rawSectorSize + sectorUserDataOffset));
        char data[sectorDataSize];
        image.read(data, sectorDataSize);
        if (!image) failBuild("The disc image is truncated.");
        result.append(data, sectorDataSize);
        ++next;
    }
    result.resize(count);
    return result;
}

std::optional<size_t> findDirectoryRecord(const std::string& directory, const std::string& name) {
    size_t p = 0;
    while (p < directory.size()) {
        const size_t sectorEnd = p + sectorDataSize;
        while (p < directory.size()) {
            const size_t length = static_cast<uint8_t>(directory[p]);
            if (length == 0) break;
            const size_t identifierLength = p + 32 < directory.size() ? static_cast<uint8_t>(directory[p + 32]) : 0;
            // substr throws the standard out-of-range error for a record cut off before its identifier.
            if (sameIdentifier(directory.substr(p + 33, identifierLength), name)) return p;
            p += length;
            if (p >= sectorEnd) break;
        }
        p = sectorEnd;
    }
    return std::nullopt;
}

std::string readRootDirectory(std::istream& image) {
    const std::string descriptor = readDiscSectors(image, volumeDescriptorSector, sectorDataSize);
    if (descriptor[0] != 1 || descriptor.compare(1, 5, "CD001") != 0) {
        failBuild("The disc image has no readable file system.");
    }
    return readDiscSectors(image, readLittleEndian32(descriptor, 158), readLittleEndian32(descriptor, 166));
}

std::string readProgramFromRoot(std::istream& image, const std::string& root, const std::string& isoName) {
    const std::optional<size_t> record = findDirectoryRecord(root, isoName);
    if (!record) failBuild("The game program was not found on this disc image.");
    return readDiscSectors(image, readLittleEndian32(root, *record + 2), readLittleEndian32(root, *record + 10));
}

}  // namespace quellmark::builder
