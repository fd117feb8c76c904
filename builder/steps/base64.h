// Base64 (RFC 4648 alphabet, "=" padding, no line breaks) for the kernel
// capture files, and a lenient decoder for the pages the game captures,
// which skips anything outside the alphabet and never fails.
// Byte-level code: no <windows.h>.
#pragma once

#include <string>

namespace quellmark::builder {

std::string base64Encode(const std::string& bytes);
std::string base64DecodeLenient(const std::string& text);

}  // namespace quellmark::builder
