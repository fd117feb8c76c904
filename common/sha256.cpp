#include "common/sha256.h"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "common/system_function.h"
#include "common/text.h"
#include "common/win_handle.h"

namespace quellmark {
namespace {

constexpr DWORD chunkSize = 4 * 1024 * 1024;

// bcrypt.dll is not one of the DLLs Windows always takes from the system
// folder, so it is loaded from there rather than imported. Loaded once and
// kept for the whole run, like an import: the builder hashes every object
// file, and a worker may still be hashing while the process ends.
struct Bcrypt {
    SystemFunction<decltype(BCryptOpenAlgorithmProvider)> openAlgorithmProvider{L"bcrypt.dll",
                                                                                "BCryptOpenAlgorithmProvider"};
    SystemFunction<decltype(BCryptCreateHash)> createHash{L"bcrypt.dll", "BCryptCreateHash"};
    SystemFunction<decltype(BCryptHashData)> hashData{L"bcrypt.dll", "BCryptHashData"};
    SystemFunction<decltype(BCryptFinishHash)> finishHash{L"bcrypt.dll", "BCryptFinishHash"};
    SystemFunction<decltype(BCryptDestroyHash)> destroyHash{L"bcrypt.dll", "BCryptDestroyHash"};
    SystemFunction<decltype(BCryptCloseAlgorithmProvider)> closeAlgorithmProvider{L"bcrypt.dll",
                                                                                  "BCryptCloseAlgorithmProvider"};
};

const Bcrypt& bcrypt() {
    static const Bcrypt* const functions = new Bcrypt;
    return *functions;
}

// One provider and one hash object, released hash first on every path.
class Sha256 {
public:
    Sha256() {
        if (bcrypt().openAlgorithmProvider(&provider_, BCRYPT_SHA256_ALGORITHM, nullptr, 0) < 0 ||
            bcrypt().createHash(provider_, &hash_, nullptr, 0, nullptr, 0, 0) < 0) {
            release();
            throw std::runtime_error("SHA-256 is unavailable");
        }
    }
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    ~Sha256() { release(); }

    void add(const void* data, ULONG size) {
        if (bcrypt().hashData(hash_, static_cast<PUCHAR>(const_cast<void*>(data)), size, 0) < 0) {
            throw std::runtime_error("SHA-256 failed");
        }
    }

    std::string finishHex() {
        UCHAR digest[32];
        if (bcrypt().finishHash(hash_, digest, sizeof digest, 0) < 0) throw std::runtime_error("SHA-256 failed");
        static const char digits[] = "0123456789abcdef";
        std::string text;
        text.reserve(64);
        for (UCHAR byte : digest) {
            text += digits[byte >> 4];
            text += digits[byte & 0x0F];
        }
        return text;
    }

private:
    void release() {
        if (hash_ != nullptr) bcrypt().destroyHash(hash_);
        if (provider_ != nullptr) bcrypt().closeAlgorithmProvider(provider_, 0);
        hash_ = nullptr;
        provider_ = nullptr;
    }

    BCRYPT_ALG_HANDLE provider_ = nullptr;
    BCRYPT_HASH_HANDLE hash_ = nullptr;
};

}  // namespace

std::string sha256File(const std::filesystem::path& path, const HashProgress& progress) {
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) throw std::runtime_error("Cannot open " + pathToUtf8(path));

    LARGE_INTEGER size{};
    const uint64_t total = GetFileSizeEx(file.get(), &size) ? static_cast<uint64_t>(size.QuadPart) : 0;

    Sha256 sha;
    // The builder hashes every small object file it compiles, so the buffer
    // fits the file: Wine touches every page of a read's buffer, and a fresh
    // 4 MiB for each object cost more than all its hashing. One byte more
    // than the size lets the first read take the whole file.
    const auto bufferSize = static_cast<DWORD>(std::clamp<uint64_t>(total + 1, 4096, chunkSize));
    const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(bufferSize);
    uint64_t done = 0;
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file.get(), buffer.get(), bufferSize, &read, nullptr)) {
            throw std::runtime_error("Cannot read " + pathToUtf8(path));
        }
        if (read == 0) break;
        sha.add(buffer.get(), read);
        done += read;
        if (progress && !progress(done, total)) throw std::runtime_error("Cancelled");
    }
    return sha.finishHex();
}

std::string sha256Hex(const std::string& bytes) {
    Sha256 sha;
    if (!bytes.empty()) sha.add(bytes.data(), static_cast<ULONG>(bytes.size()));
    return sha.finishHex();
}

}  // namespace quellmark
