#include "common/iso9660.h"

namespace quellmark::iso9660 {
namespace {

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

std::optional<std::string> readUserData(std::istream& image, uint32_t sector, uint32_t count) {
    // A stream that an earlier read ran past the end of seeks no more.
    image.clear();
    std::string result;
    uint64_t next = sector;
    while (result.size() < count) {
        image.seekg(static_cast<std::streamoff>(next * rawSectorSize + sectorUserDataOffset));
        char data[sectorDataSize];
        image.read(data, sectorDataSize);
        if (!image) return std::nullopt;
        result.append(data, sectorDataSize);
        ++next;
    }
    result.resize(count);
    return result;
}

std::optional<PrimaryVolume> primaryVolume(const std::string& descriptor) {
    if (descriptor.size() < sectorDataSize || descriptor[0] != 1 || descriptor.compare(1, 5, "CD001") != 0) {
        return std::nullopt;
    }
    return PrimaryVolume{readLittleEndian32(descriptor, 80), readLittleEndian32(descriptor, 158),
                         readLittleEndian32(descriptor, 166)};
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

std::optional<std::string> readRecordedFile(std::istream& image, const std::string& directory, size_t record) {
    return readUserData(image, readLittleEndian32(directory, record + 2), readLittleEndian32(directory, record + 10));
}

}  // namespace quellmark::iso9660
