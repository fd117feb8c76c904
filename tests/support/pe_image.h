// The two build-dependent fields of a Windows executable: the COFF time
// stamp (PE header + 8) and the optional header's checksum (PE header +
// 88). The stand-in linker sets them differently on every link; the kit
// records the digest of the file with both zeroed, which a link must match.
// Also the DLLs an executable names in its import tables, which tests hold
// to the DLLs Windows always loads from its own folder.
// Byte-level code: no <windows.h>.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quellmark::testing {

// Offset of "PE\0\0"; throws std::invalid_argument when there is none.
uint32_t peHeaderOffset(const std::string& image);
void stampPeImage(std::string& image, uint32_t timeStamp, uint32_t checksum);
// SHA-256 (lower-case hex) of the image with both fields zeroed.
std::string normalizedPeSha256(const std::string& image);
// The DLL names of the import and delay-import tables, as written, in table
// order; throws std::invalid_argument when a table points outside the image.
std::vector<std::string> importedDllNames(const std::string& image);

}  // namespace quellmark::testing
