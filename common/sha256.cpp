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

}  // namespace

Sha256Stream::Sha256Stream() {
    if (bcrypt().openAlgorithmProvider(&provider_, BCRYPT_SHA256_ALGORITHM, nullptr, 0) < 0 ||
        bcrypt().createHash(provider_, &hash_, nullptr, 0, nullptr, 0, 0) < 0) {
        release();
        throw std::runtime_error("SHA-256 is unavailable");
    }
}

Sha256Stream::~Sha256Stream() { release(); }

void Sha256Stream::add(const void* data, size_t size) {
    // BCrypt takes 32-bit lengths: a larger piece goes in several calls.
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const auto piece = static_cast<ULONG>(std::min<size_t>(size, 1u << 30));
        if (bcrypt().hashData(hash_, const_cast<PUCHAR>(bytes), piece, 0) < 0) {
            throw std::runtime_error("SHA-256 failed");
        }
        bytes += piece;
        size -= piece;
    }
}

std::string Sha256Stream::finishHex() {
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

void Sha256Stream::release() {
    if (hash_ != nullptr) bcrypt().destroyHash(hash_);
    if (provider_ != nullptr) bcrypt().closeAlgorithmProvider(provider_, 0);
    hash_ = nullptr;
    provider_ = nullptr;
}

std::string sha256File(const std::filesystem::path& path, const HashProgress& progress) {
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) throw std::runtime_error("Cannot open " + pathToUtf8(path));

    LARGE_INTEGER size{};
    const bool sizeKnown = GetFileSizeEx(file.get(), &size) != FALSE;
    const uint64_t total = sizeKnown ? static_cast<uint64_t>(size.QuadPart) : 0;

    Sha256Stream sha;
    // The builder hashes every small object file it compiles, so the buffer
    // fits a file of known size: Wine touches every page of a read's buffer,
    // and a fresh 4 MiB for each object cost more than all its hashing. One
    // byte more than the size lets the first read take the whole file.
    DWORD bufferSize = sizeKnown ? static_cast<DWORD>(std::clamp<uint64_t>(total + 1, 4096, chunkSize)) : chunkSize;
    auto buffer = std::make_unique_for_overwrite<unsigned char[]>(bufferSize);
    const auto readInto = [&](unsigned char* at, DWORD room) {
        DWORD read = 0;
        if (!ReadFile(file.get(), at, room, &read, nullptr)) {
            throw std::runtime_error("Cannot read " + pathToUtf8(path));
        }
        return read;
    };
    uint64_t done = 0;
    for (;;) {
        DWORD read = readInto(buffer.get(), bufferSize);
        if (read == bufferSize && bufferSize < chunkSize) {
            // The file is larger than it was when its size was asked: the rest
            // goes in whole chunks, and this one is filled up to a chunk too.
            auto chunk = std::make_unique_for_overwrite<unsigned char[]>(chunkSize);
            std::copy_n(buffer.get(), read, chunk.get());
            buffer = std::move(chunk);
            bufferSize = chunkSize;
            read += readInto(buffer.get() + read, chunkSize - read);
        }
        if (read == 0) break;
        sha.add(buffer.get(), read);
        done += read;
        if (progress && !progress(done, total)) throw std::runtime_error("Cancelled");
    }
    return sha.finishHex();
}

std::string sha256Hex(const std::string& bytes) {
    Sha256Stream sha;
    sha.add(bytes.data(), bytes.size());
    return sha.finishHex();
}

}  // namespace quellmark
