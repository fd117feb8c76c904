#include "builder/iso9660.h"

#include <optional>

#include "builder/build_error.h"

namespace quellmark::builder {
namespace {

std::string readOrTruncated(std::optional<std::string> bytes) {
    if (!bytes) failBuild("The disc image is truncated.");
    return std::move(*bytes);
}

}  // namespace

std::string readDiscSectors(std::istream& image, uint32_t sector, uint32_t count) {
    return readOrTruncated(iso9660::readUserData(image, sector, count));
}

std::string readRootDirectory(std::istream& image) {
    const std::string descriptor = readDiscSectors(image, iso9660::volumeDescriptorSector, sectorDataSize);
    const std::optional<iso9660::PrimaryVolume> volume = iso9660::primaryVolume(descriptor);
    if (!volume) failBuild("The disc image has no readable file system.");
    return readDiscSectors(image, volume->rootSector, volume->rootBytes);
}

std::string readProgramFromRoot(std::istream& image, const std::string& root, const std::string& isoName) {
    const std::optional<size_t> record = findDirectoryRecord(root, isoName);
    if (!record) failBuild("The game program was not found on this disc image.");
    return readOrTruncated(iso9660::readRecordedFile(image, root, *record));
}

}  // namespace quellmark::builder
