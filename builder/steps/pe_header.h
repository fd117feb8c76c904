// The two fields of a Windows executable's headers that differ between
// otherwise identical links: the COFF time stamp and the optional-header
// checksum. Clearing them makes a linked game comparable with the tested
// release. Byte-level code: no <windows.h>.
#pragma once

#include <string>

namespace quellmark::builder {

// Sets both fields to zero. False, with image unchanged, when there is no PE
// header (signature and both fields) where the DOS header points.
bool clearLinkStampFields(std::string& image);

}  // namespace quellmark::builder
