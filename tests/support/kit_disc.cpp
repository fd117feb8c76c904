/*
 * Lays out the file system in memory, then wraps each data block in a raw sector, adds silent
 * audio sectors and writes up to a byte limit. The faults act at different stages: some change the
 * program or its name before layout, one wipes a block of the finished volume, and truncation only
 * lowers the limit. Size and digest are read from the finished file, so they describe the faulty
 * image too.
 */
#include "tests/support/kit_disc.h"

#include <fstream>
#include <stdexcept>

#include "common/sha256.h"
#include "tests/support/demo_disc.h"
#include "tests/support/iso9660_writer.h"
#include "tests/support/raw_disc.h"

namespace quellmark::testing {

WrittenDisc writeDiscImage(const std::filesystem::path& image, const std::string& program, const KitOptions& options) {
    // Zero passes this check and selects the demo size further down.
    if (options.discSize % rawSectorSize != 0) throw std::invalid_argument("disc size is not a whole number of sectors");
    std::string onDisc = program;
    std::string identifier = options.programIdentifier;
    // Flipping one bit guarantees a different byte and keeps the length, so the disc layout is
    // unaffected. The offset is 2304, so the program must be longer than that.
    if (options.discFault == DiscFault::ProgramAltered) onDisc[2048 + 0x100] ^= 0x01;  // a byte of the text
    if (options.discFault == DiscFault::ProgramMissing) identifier = "KQTR_041.71;1";

    const uint32_t discBlocks =
        options.discSize == 0 ? demoDiscBlocks : static_cast<uint32_t>(options.discSize / rawSectorSize);
    // Equality is refused too, as it would leave no data blocks; a smaller value would wrap around
    // in the unsigned subtraction below.
    if (discBlocks <= demoAudioBlocks) throw std::invalid_argument("disc size too small for the demo's audio track");
    const uint32_t dataBlocks = discBlocks - demoAudioBlocks;
    const std::vector<IsoEntry> entries = demoDiscEntries(onDisc, identifier);
    IsoVolume volume = buildIsoVolume("QUELLMARK", entries, dataBlocks);
    if (volume.volumeBlocks != dataBlocks) throw std::invalid_argument("disc size too small for the demo file system");
    if (options.discFault == DiscFault::NoFileSystem) volume.blocks[16].assign(userDataSize, '\0');

    // A truncated image ends half-way into the program's first block.
    uint64_t limit = static_cast<uint64_t>(discBlocks) * rawSectorSize;
    if (options.discFault == DiscFault::Truncated) {
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].identifier == identifier) {
                // With the program at block 100 the limit is 100 * 2352 + 1176 = 236376 bytes. The
                // lookup relies on volume.entries having the same order as entries.
                limit = static_cast<uint64_t>(volume.entries[i].block) * rawSectorSize + rawSectorSize / 2;
            }
        }
    }

    std::filesystem::create_directories(image.parent_path());
    {
        // The enclosing scope closes the stream before the file is measured and hashed.
        std::ofstream out(image, std::ios::binary | std::ios::trunc);
        const std::string zeroBlock(userDataSize, '\0');
        const std::string silence(rawSectorSize, '\0');
        uint64_t written = 0;
        for (uint32_t lba = 0; lba < discBlocks && written < limit; ++lba) {
            // Data blocks past the end of the volume's contents become sectors of zeros, and from
            // dataBlocks on the sectors are plain silence without going through rawSector.
            const std::string sector = lba >= dataBlocks ? silence
                                       : rawSector(lba, lba < volume.blocks.size() ? volume.blocks[lba] : zeroBlock);
            const auto count = static_cast<std::streamsize>(std::min<uint64_t>(sector.size(), limit - written));
            out.write(sector.data(), count);
            written += static_cast<uint64_t>(count);
        }
        // Stream errors stick, so this one check also catches a write that failed earlier in the
        // loop.
        if (!out.flush()) throw std::runtime_error("Cannot write the disc image");
    }
    return {std::filesystem::file_size(image), sha256File(image, {})};
}

}  // namespace quellmark::testing
