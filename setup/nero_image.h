// The Nero image (.nrg): one file, the raw sectors first, then a chain of
// chunks (a four-letter name, a 32-bit big-endian size, the data) that the
// footer points to: "NER5" and a 64-bit offset in its last 12 bytes, or
// "NERO" and a 32-bit offset in its last 8. The disc-at-once chunk, "DAOX"
// (64-bit offsets) or "DAOI" (32-bit), holds after a 22-byte header one
// block per track: its ISRC (12 bytes), its sector size (16 bits), its mode,
// and the byte offsets of its INDEX 00, its INDEX 01 and its end. A
// disc-at-once image stores the first track's 150-sector pregap before the
// disc's first sector, which is where the first track's INDEX 01 lies.
// Byte-level code: no <windows.h>.
#pragma once

#include <cstdint>
#include <string>

#include "setup/dump_layout.h"

namespace quellmark::setup {

// How much of the file's end the import reads for the footer and the chunks.
inline constexpr size_t neroTailBytes = maxDescriptorBytes;

// tail: the file's last bytes (all of them when it is shorter than
// neroTailBytes); fileBytes: its size. Fails with DamagedDescriptor
// (no footer, a chunk or an offset past the end) or NotRawSectors.
DumpLayout readNeroImage(const std::string& tail, uint64_t fileBytes);

}  // namespace quellmark::setup
