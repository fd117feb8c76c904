// What the import tells the player of a dump that is not the supported disc
// image, most specific first: one track of the disc chosen alone, another
// release (its boot program says so), a copy cut short (a track shorter
// than the disc's, or a data track shorter than its own file system; the
// first track copied alone and cut short is named as all of that at once),
// a damaged or modified copy of the right release, and only then a disc it
// cannot tell. The player's sentence says what the file is and the one thing
// to do; the sizes, sectors and digests go to the details. Byte-level code:
// no <windows.h>.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "setup/disc_identity.h"

namespace quellmark::setup {

struct DumpFile {
    std::string name;  // as the player knows it: the sheet's FILE name, or the file name
    uint64_t size = 0;
    std::string sha256;
    size_t tracks = 1;  // the tracks its sheet places in it
};

// What the dump's first track says of itself.
struct DataTrack {
    uint64_t sectors = 0;                     // the track's whole sectors in the dump
    std::optional<uint32_t> volumeSectors;    // its file system's own size, when it has one
    std::optional<std::string> bootProgram;   // what its SYSTEM.CNF boots, when it has one
};
// Reads the volume descriptor and SYSTEM.CNF of the track that begins the
// stream and has the given sectors; what cannot be read stays unknown.
DataTrack readDataTrack(std::istream& track, uint64_t sectors);

struct DumpFacts {
    std::vector<DumpFile> files;  // in the sheet's order
    bool fromSheet = false;       // a sheet named them, not a lone file
    std::string sha256;           // of all files one after the other
    DataTrack dataTrack;
    // Each track's bytes as the dump's sheet or descriptor lays them out,
    // in order (empty for a lone file).
    std::vector<uint64_t> trackBytes = {};

    uint64_t size() const;
};

struct Diagnosis {
    std::string message;               // the player's sentence
    std::vector<std::string> details;  // for the log and the installer's details list
};

Diagnosis diagnoseDump(const DumpFacts& dump, const DiscIdentity& supported);

}  // namespace quellmark::setup
