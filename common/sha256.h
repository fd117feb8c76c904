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

// SHA-256 over bytes that arrive piece by piece, for a caller that hashes
// what it copies in the same pass. One CNG provider and hash object, released
// on destruction; fails with "SHA-256 is unavailable" / "SHA-256 failed".
class Sha256Stream {
public:
    Sha256Stream();
    Sha256Stream(const Sha256Stream&) = delete;
    Sha256Stream& operator=(const Sha256Stream&) = delete;
    ~Sha256Stream();

    void add(const void* data, size_t size);
    // The digest text; the stream takes no more bytes afterwards.
    std::string finishHex();

private:
    void release();

    void* provider_ = nullptr;  // BCRYPT_ALG_HANDLE
    void* hash_ = nullptr;      // BCRYPT_HASH_HANDLE
};

}  // namespace quellmark
