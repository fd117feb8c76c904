// SHA-256 through the Windows cryptography interface (CNG), as the lower-case
// hex text that every digest check compares byte for byte.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace quellmark {

// Called after every hashed chunk with (bytes hashed so far, file size);
// returning false cancels the hash with "Cancelled".
using HashProgress = std::function<bool(uint64_t done, uint64_t total)>;

std::string sha256File(const std::filesystem::path& path, const HashProgress& progress);
std::string sha256Hex(const std::string& bytes);

}  // namespace quellmark
