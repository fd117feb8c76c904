// The Alcohol 120% media descriptor (.mds) of a dump whose sectors lie in
// the .mdf beside it. Little-endian binary: an 88-byte header ("MEDIA
// DESCRIPTOR", the number of sessions at 0x14, the offset of the session
// blocks at 0x50); 24-byte session blocks (the number of track blocks at
// 0x0A, their offset at 0x14); 80-byte track blocks (mode 0x00, point 0x04,
// the offset of an extra block at 0x0C, the sector size at 0x10, the track's
// first sector (INDEX 01) at 0x24, its byte offset in the .mdf at 0x28, the
// offset of the file-name block at 0x34); 8-byte extra blocks (pregap and
// length in sectors); the file-name block (the name's offset, and whether it
// is UTF-16), the name "*.mdf" meaning the descriptor's own name. The .mdf
// holds every sector of the disc in order, a later track's pregap included
// (its first track's 150-sector pregap is not on the disc's data), each
// sector 2352 bytes, or 2448 when the 96 bytes of subchannel data follow it.
// Byte-level code: no <windows.h>.
#pragma once

#include <cstdint>
#include <string>

#include "setup/dump_layout.h"

namespace quellmark::setup {

// mdfBytes: the size of the data file beside it. The layout's dataFile is
// empty for "*.mdf". Fails with DamagedDescriptor, NotRawSectors or
// DataFileMismatch.
DumpLayout readAlcoholDescriptor(const std::string& descriptor, uint64_t mdfBytes);
// The data file the descriptor names, without reading the rest: what the
// import looks for beside it before it knows that file's size. Empty for
// "*.mdf". A UTF-16 name is given as UTF-8; one in the ANSI code page as
// its bytes (narrowName is then true).
std::string alcoholDataFileName(const std::string& descriptor, bool& narrowName);

}  // namespace quellmark::setup
