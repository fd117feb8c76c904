#include "tests/support/iso9660_writer.h"

#include <stdexcept>

namespace quellmark::testing {
namespace {

constexpr uint32_t blockSize = 2048;
constexpr uint32_t descriptorBlock = 16;
constexpr uint32_t lPathTableBlock = 18;
constexpr uint32_t mPathTableBlock = 19;
constexpr uint32_t rootBlock = 20;

void putLittle16(std::string& out, size_t at, uint16_t value) {
    out[at] = static_cast<char>(value & 0xFF);
    out[at + 1] = static_cast<char>(value >> 8);
}
void putBig16(std::string& out, size_t at, uint16_t value) {
    out[at] = static_cast<char>(value >> 8);
    out[at + 1] = static_cast<char>(value & 0xFF);
}
void putLittle32(std::string& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}
void putBig32(std::string& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((value >> (8 * (3 - i))) & 0xFF);
}
void putBoth16(std::string& out, size_t at, uint16_t value) {
    putLittle16(out, at, value);
    putBig16(out, at + 2, value);
}
void putBoth32(std::string& out, size_t at, uint32_t value) {
    putLittle32(out, at, value);
    putBig32(out, at + 4, value);
}
// A text field padded with spaces, as the standard's a- and d-characters are.
void putText(std::string& out, size_t at, size_t width, const std::string& text) {
    out.replace(at, width, std::string(width, ' '));
    out.replace(at, std::min(width, text.size()), text.substr(0, width));
}

uint32_t blocksFor(uint32_t size) { return size == 0 ? 1 : (size + blockSize - 1) / blockSize; }

size_t recordLength(size_t identifierLength) { return 33 + identifierLength + (identifierLength % 2 == 0 ? 1 : 0); }

// The offsets of the root directory's records: "." and ".." first, then the
// entries; a record never straddles a block boundary.
struct RootLayout {
    std::vector<size_t> offsets;  // for ".", "..", then each entry
    uint32_t blocks = 1;
};

RootLayout layOutRoot(const std::vector<IsoEntry>& entries) {
    RootLayout layout;
    size_t at = 0;
    auto place = [&](size_t length, bool newSector) {
        const size_t used = at % blockSize;
        if (used != 0 && (newSector || used + length > blockSize)) at += blockSize - used;
        layout.offsets.push_back(at);
        at += length;
    };
    place(recordLength(1), false);
    place(recordLength(1), false);
    for (const IsoEntry& entry : entries) place(recordLength(entry.identifier.size()), entry.startsNewSector);
    layout.blocks = static_cast<uint32_t>((at + blockSize - 1) / blockSize);
    return layout;
}

std::string pathTable(bool bigEndian, const std::vector<std::pair<std::string, uint32_t>>& directories) {
    std::string table;
    for (const auto& [identifier, block] : directories) {
        std::string entry(8 + identifier.size() + identifier.size() % 2, '\0');
        entry[0] = static_cast<char>(identifier.size());
        if (bigEndian) {
            putBig32(entry, 2, block);
            putBig16(entry, 6, 1);
        } else {
            putLittle32(entry, 2, block);
            putLittle16(entry, 6, 1);
        }
        entry.replace(8, identifier.size(), identifier);
        table += entry;
    }
    return table;
}

std::string primaryVolumeDescriptor(const std::string& volumeId, uint32_t volumeBlocks, uint32_t pathTableSize,
                                    IsoExtent root) {
    std::string pvd(blockSize, '\0');
    pvd[0] = 1;
    pvd.replace(1, 5, "CD001");
    pvd[6] = 1;
    putText(pvd, 8, 32, "PLAYSTATION");
    putText(pvd, 40, 32, volumeId);
    putBoth32(pvd, 80, volumeBlocks);
    putBoth16(pvd, 120, 1);
    putBoth16(pvd, 124, 1);
    putBoth16(pvd, 128, blockSize);
    putBoth32(pvd, 132, pathTableSize);
    putLittle32(pvd, 140, lPathTableBlock);
    putBig32(pvd, 148, mPathTableBlock);
    pvd.replace(156, 34, directoryRecord(std::string(1, '\0'), root, true));
    putText(pvd, 190, 128, volumeId);
    putText(pvd, 318, 128, "KORVANE INTERACTIVE");
    putText(pvd, 446, 128, "KORVANE INTERACTIVE");
    putText(pvd, 574, 128, "PLAYSTATION");
    putText(pvd, 702, 37 * 3, "");
    for (const size_t date : {813, 830, 864}) pvd.replace(date, 16, "1999030112000000");
    pvd.replace(847, 16, std::string(16, '0'));
    pvd[881] = 1;
    return pvd;
}

}  // namespace

std::string directoryRecord(const std::string& identifier, IsoExtent extent, bool directory) {
    std::string record(recordLength(identifier.size()), '\0');
    record[0] = static_cast<char>(record.size());
    putBoth32(record, 2, extent.block);
    putBoth32(record, 10, extent.size);
    const char date[7] = {99, 3, 1, 12, 0, 0, 0};  // 1999-03-01 12:00:00, GMT
    record.replace(18, 7, date, 7);
    record[25] = directory ? 2 : 0;
    putBoth16(record, 28, 1);
    record[32] = static_cast<char>(identifier.size());
    record.replace(33, identifier.size(), identifier);
    return record;
}

IsoVolume buildIsoVolume(const std::string& volumeId, const std::vector<IsoEntry>& entries, uint32_t minimumBlocks) {
    for (const IsoEntry& entry : entries) {
        if (entry.identifier.empty() || entry.identifier.size() > 222) throw std::invalid_argument("bad identifier");
    }
    const RootLayout layout = layOutRoot(entries);
    IsoVolume volume;
    volume.root = {rootBlock, layout.blocks * blockSize};

    // Subdirectories first, one block each, then the files.
    uint32_t next = rootBlock + layout.blocks;
    volume.entries.resize(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].directory) volume.entries[i] = {next++, blockSize};
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].directory) continue;
        const auto size = static_cast<uint32_t>(entries[i].bytes.size());
        volume.entries[i] = {next, size};
        next += blocksFor(size);
    }
    volume.volumeBlocks = std::max(next, minimumBlocks);
    volume.blocks.assign(next, std::string(blockSize, '\0'));

    std::string root(volume.root.size, '\0');
    root.replace(layout.offsets[0], recordLength(1), directoryRecord(std::string(1, '\0'), volume.root, true));
    root.replace(layout.offsets[1], recordLength(1), directoryRecord(std::string(1, '\1'), volume.root, true));
    std::vector<std::pair<std::string, uint32_t>> directories{{std::string(1, '\0'), rootBlock}};
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string record = directoryRecord(entries[i].identifier, volume.entries[i], entries[i].directory);
        root.replace(layout.offsets[i + 2], record.size(), record);
        if (entries[i].directory) {
            std::string& own = volume.blocks[volume.entries[i].block];
            const std::string self = directoryRecord(std::string(1, '\0'), volume.entries[i], true);
            own.replace(0, self.size(), self);
            own.replace(self.size(), self.size(), directoryRecord(std::string(1, '\1'), volume.root, true));
            directories.emplace_back(entries[i].identifier, volume.entries[i].block);
        } else {
            for (uint32_t at = 0; at < entries[i].bytes.size(); at += blockSize) {
                volume.blocks[volume.entries[i].block + at / blockSize].replace(0, std::min<size_t>(blockSize, entries[i].bytes.size() - at),
                                                                                 entries[i].bytes.substr(at, blockSize));
            }
        }
    }
    for (uint32_t b = 0; b < layout.blocks; ++b) volume.blocks[rootBlock + b] = root.substr(b * blockSize, blockSize);

    const std::string lTable = pathTable(false, directories);
    const std::string mTable = pathTable(true, directories);
    volume.blocks[lPathTableBlock].replace(0, lTable.size(), lTable);
    volume.blocks[mPathTableBlock].replace(0, mTable.size(), mTable);
    volume.blocks[descriptorBlock] =
        primaryVolumeDescriptor(volumeId, volume.volumeBlocks, static_cast<uint32_t>(lTable.size()), volume.root);
    std::string terminator(blockSize, '\0');
    terminator[0] = '\xFF';
    terminator.replace(1, 5, "CD001");
    terminator[6] = 1;
    volume.blocks[descriptorBlock + 1] = terminator;
    return volume;
}

}  // namespace quellmark::testing
