#include "tests/support/disc_reader.h"

#include "tests/support/psx_exe_writer.h"
#include "tests/support/raw_disc.h"

namespace quellmark::testing {

std::optional<std::string> readExtent(const std::string& image, uint32_t block, uint32_t size) {
    std::string data;
    for (uint32_t lba = block; data.size() < size; ++lba) {
        const std::string user = userDataOf(image, lba);
        if (user.empty()) return std::nullopt;
        data += user;
    }
    data.resize(size);
    return data;
}

std::optional<std::vector<DiscRecord>> readRootDirectory(const std::string& image) {
    const std::string pvd = userDataOf(image, 16);
    if (pvd.empty() || pvd[0] != 1 || pvd.compare(1, 5, "CD001") != 0) return std::nullopt;
    const std::optional<std::string> root = readExtent(image, wordAt(pvd, 158), wordAt(pvd, 166));
    if (!root) return std::nullopt;
    std::vector<DiscRecord> records;
    for (size_t sector = 0; sector < root->size(); sector += userDataSize) {
        for (size_t at = sector; at < sector + userDataSize && at < root->size();) {
            const auto length = static_cast<unsigned char>((*root)[at]);
            if (length == 0) break;
            DiscRecord record;
            record.block = wordAt(*root, at + 2);
            record.size = wordAt(*root, at + 10);
            record.directory = ((*root)[at + 25] & 2) != 0;
            record.identifier = root->substr(at + 33, static_cast<unsigned char>((*root)[at + 32]));
            record.offset = static_cast<uint32_t>(at);
            records.push_back(record);
            at += length;
        }
    }
    return records;
}

}  // namespace quellmark::testing
