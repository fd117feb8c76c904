// The identity of a disc image: its size and SHA-256, and for the supported
// disc its track layout, each track's SHA-256 and the boot program its
// SYSTEM.CNF names; how the import reads the dump's boot program and names
// the release it belongs to. Byte-level code: no <windows.h>.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "setup/cue_sheet_reader.h"

namespace quellmark::setup {

struct DiscIdentity {
    uint64_t size = 0;   // bytes
    std::string sha256;  // 64 lower-case hex digits
    // Where its tracks lie, as fixed as its bytes: tracks separated by ",",
    // each its mode and the sector of its INDEX 01, or of its INDEX 00 and
    // INDEX 01 ("MODE2/2352 0, AUDIO 1598 1748"). Empty: one data track.
    std::string tracks = {};
    // Each track's SHA-256, in order: the bytes from its first sector (INDEX
    // 00 where it has one) to the next track's, as a split dump holds them.
    std::vector<std::string> trackSha256 = {};

    bool operator==(const DiscIdentity&) const = default;
};

// The disc this program was built for (the size and SHA-256 the launcher
// checks too).
const DiscIdentity& supportedDisc();
// The program the supported disc's SYSTEM.CNF boots, without its version
// suffix, and the disc's code that its name stands for.
inline constexpr char supportedBootProgram[] = "KQTR_041.70";
inline constexpr char supportedDiscCode[] = "KQTR-04170";

// The tracks of a layout as above; fails with std::invalid_argument on a
// layout that does not read so (a fault of the build's configuration).
std::vector<CueTrack> discTracks(const std::string& layout);
// The bytes of each track of the disc, in order.
std::vector<uint64_t> discTrackSizes(const DiscIdentity& disc);
// Digests separated by "," (blanks around them ignored); fails with
// std::invalid_argument on one that is not 64 lower-case hex digits.
std::vector<std::string> digestList(const std::string& text);
// The sheet of the disc as one image of that name: its own layout, whatever
// the dump's sheet said.
std::string discSheet(const DiscIdentity& disc, const std::string& imageName);

// The program SYSTEM.CNF's BOOT line names ("BOOT = cdrom:\KQTR_041.70;1"
// gives "KQTR_041.70"), or nothing when it has no such line.
std::optional<std::string> bootProgramOf(const std::string& systemCnf);
// The disc code a boot program's name stands for ("KQTR_041.71" is
// "KQTR-04171"); a name of another shape is given as it is.
std::string discCodeOf(const std::string& bootProgram);
// Whether two boot programs are one, as the disc's file system compares names.
bool sameBootProgram(const std::string& a, const std::string& b);

// A dump whose sheet lists fewer tracks than the disc has.
std::string missingTracksMessage(size_t listed, size_t needed);
// A track file other than the last that does not end on a sector boundary:
// the tracks after it would start inside a sector.
std::string partialSectorTrackMessage(const std::string& trackFile);

}  // namespace quellmark::setup
