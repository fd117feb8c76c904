// The identity of a disc image (its size and SHA-256) and what the import
// tells the player when a dump of the right form is not the supported disc:
// both figures found against both needed, and the likely cause. Byte-level
// code: no <windows.h>.
#pragma once

#include <cstdint>
#include <string>

namespace quellmark::setup {

struct DiscIdentity {
    uint64_t size = 0;   // bytes
    std::string sha256;  // 64 lower-case hex digits

    bool operator==(const DiscIdentity&) const = default;
};

// The disc this program was built for (the same values the launcher checks).
const DiscIdentity& supportedDisc();

std::string notTheSupportedDiscMessage(const DiscIdentity& found, const DiscIdentity& needed);
// A track file other than the last that does not end on a sector boundary:
// the tracks after it would start inside a sector.
std::string partialSectorTrackMessage(const std::string& trackFile, uint64_t size);

}  // namespace quellmark::setup
