// The digest that proves a linked game equals the tested release: SHA-256 of
// the executable with the two header fields that differ between otherwise
// identical links (COFF time stamp, optional-header checksum) set to zero.
#pragma once

#include <filesystem>
#include <string>

namespace quellmark::builder {

// Fails with "Not an executable: <path>" when the file has no PE header where
// its DOS header points. The file itself is not changed.
std::string normalizedExeSha256(const std::filesystem::path& path);

}  // namespace quellmark::builder
