// Where the disc's sectors lie in a dump whose descriptor names them: the
// CloneCD control file, the Alcohol 120% descriptor, the Nero image's chunk
// list and a WAVE track's header each say which bytes of a data file are
// the disc's, in which order, and whether each raw sector is followed by
// subchannel data that is not the disc's. The readers of those descriptors
// give a DumpLayout; the import copies by it and the diagnosis reads by it.
// Byte-level code: no <windows.h>, so the readers also build natively for
// fuzzing.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "setup/cue_sheet_reader.h"

namespace quellmark::setup {

// A descriptor larger than this is not one: a disc has at most 99 tracks.
inline constexpr size_t maxDescriptorBytes = 1024 * 1024;
inline constexpr uint32_t rawSectorBytes = 2352;
// A raw sector followed by its 96 bytes of subchannel data.
inline constexpr uint32_t rawSectorWithSubchannelBytes = 2448;

// Bytes of the data file, from offset on; with a stride, whole stored
// sectors of which the first 2352 bytes are the disc's.
struct StoredRun {
    uint64_t offset = 0;
    uint64_t bytes = 0;
    uint32_t stride = 0;  // 0: every byte is the disc's

    uint64_t discBytes() const { return stride == 0 ? bytes : bytes / stride * rawSectorBytes; }
    bool operator==(const StoredRun&) const = default;
};

struct DumpLayout {
    std::string dataFile;  // the data file as the descriptor names it (UTF-8); empty: its own name
    std::vector<StoredRun> runs;
    // The tracks, their INDEX frames counted from the disc's first sector.
    std::vector<CueTrack> tracks;

    uint64_t discBytes() const;
};

// A descriptor that cannot be read: truncated, an offset or a count that
// points past its end, tracks out of order. The text is for the details.
class DamagedDescriptor : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// A descriptor that reads well but describes a data file of another size
// than the one beside it. The text, with the figures, is for the details.
class DataFileMismatch : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// Tracks stored in sectors that are not the disc's raw sectors.
class NotRawSectors : public std::runtime_error {
public:
    explicit NotRawSectors(uint32_t sectorBytes)
        : std::runtime_error("sectors of " + std::to_string(sectorBytes) + " bytes"), sectorBytes_(sectorBytes) {}
    uint32_t sectorBytes() const { return sectorBytes_; }

private:
    uint32_t sectorBytes_;
};

// Little- and big-endian fields of a descriptor, failing with
// DamagedDescriptor when the field lies past its end.
uint64_t littleEndianAt(const std::string& bytes, uint64_t at, unsigned width);
uint64_t bigEndianAt(const std::string& bytes, uint64_t at, unsigned width);

// The disc's bytes of a data file, read through its runs: what the
// diagnosis reads a dump's data track from. It owns the stream below it.
std::unique_ptr<std::istream> discBytesStream(std::unique_ptr<std::istream> dataFile, std::vector<StoredRun> runs);

}  // namespace quellmark::setup
