// The demo disc: a PS-X EXE with JAL calls of every kind the function-list
// scan must handle, and the ISO 9660 file system that holds it, laid out
// so that the program's record opens the second block of a two-block root
// directory. Everything is fixed, so the image is the same byte for byte
// on every run. Byte-level code: no <windows.h>.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/iso9660_writer.h"

namespace quellmark::testing {

inline const std::string demoProgramIdentifier = "KQTR_041.70;1";
inline const std::string demoProgramFile = "KQTR_041.70";
constexpr uint32_t demoDiscBlocks = 2048;
// The disc ends in an audio track of this many sectors (silence) after its
// data track; the file system's volume is the data track, as on a real disc.
constexpr uint32_t demoAudioBlocks = 450;

std::string demoProgram();
// The hand-kept extra entries appended to the function list.
std::string demoExtraSeeds();
// The root directory's entries, the program recorded under `programIdentifier`.
std::vector<IsoEntry> demoDiscEntries(const std::string& program, const std::string& programIdentifier);

}  // namespace quellmark::testing
