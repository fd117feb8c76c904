// Standard Base64 (RFC 4648, "=" padding, no line breaks): the kit encodes
// expected kernel captures with it and the stand-in game and overlay
// compiler use it for the pages they write and read. Byte-level code.
#pragma once

#include <string>

namespace quellmark::testing {

std::string base64Encode(const std::string& bytes);
// Skips every character outside the alphabet, so padding and white space
// are harmless.
std::string base64Decode(const std::string& text);

}  // namespace quellmark::testing
