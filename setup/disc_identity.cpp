#include "setup/disc_identity.h"

#include "setup/cue_sheet_reader.h"

namespace quellmark::setup {
namespace {

// Twelve hex digits tell two dumps apart and fit in a sentence.
std::string shortDigest(const std::string& sha256) { return sha256.substr(0, 12); }

std::string figures(const DiscIdentity& disc) {
    return std::to_string(disc.size) + " bytes, SHA-256 " + shortDigest(disc.sha256);
}

}  // namespace

const DiscIdentity& supportedDisc() {
    static const DiscIdentity disc{QUELLMARK_DISC_SIZE, QUELLMARK_DISC_SHA256};
    return disc;
}

std::string notTheSupportedDiscMessage(const DiscIdentity& found, const DiscIdentity& needed) {
    std::string message =
        "This dump is not the supported disc: found " + figures(found) + ", needed " + figures(needed) + ". ";
    if (found.size == needed.size) {
        return message + "The size is right but the content differs: the dump is damaged or modified. Dump your "
                         "disc again.";
    }
    if (found.size % rawSectorBytes != 0) {
        return message + "Its size is not a whole number of 2352-byte sectors: the dump is incomplete or damaged. "
                         "Dump your disc again.";
    }
    return message + "It has " + std::to_string(found.size / rawSectorBytes) + " sectors where the supported disc has " +
           std::to_string(needed.size / rawSectorBytes) +
           ": it is another release, region or revision. The supported one is the Quellmark USA release KQTR-04170.";
}

std::string partialSectorTrackMessage(const std::string& trackFile, uint64_t size) {
    return "The track file " + trackFile + " is " + std::to_string(size) +
           " bytes, not a whole number of 2352-byte sectors: the dump is incomplete or damaged. Dump your disc again.";
}

}  // namespace quellmark::setup
