#include "setup/dump_copy.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

#include "common/sha256.h"
#include "common/text.h"
#include "setup/import_error.h"

namespace quellmark::setup {
namespace {

constexpr DWORD chunkBytes = 4 * 1024 * 1024;

[[noreturn]] void failCopy(const std::string& message) { failImport(ImportExit::Failure, message); }

// The copy in three stages over a ring of chunks: a reader thread reads the
// inputs in turn, the calling thread hashes, and a writer thread, when there
// is a copy, writes each hashed chunk. Hashing sets the pace; reading and
// writing run beside it, and the ring takes up the disk's hiccups. Every
// byte is read once.
class ChunkRing {
public:
    ChunkRing(std::vector<InputFile>& inputs, HANDLE copy, std::string writeFailure)
        : inputs_(inputs),
          copy_(copy),
          writeFailure_(std::move(writeFailure)),
          buffers_(std::make_unique_for_overwrite<char[]>(ringChunks * static_cast<size_t>(chunkBytes))),
          reader_([this] { read(); }),
          writer_(copy != nullptr ? std::thread([this] { write(); }) : std::thread()) {}
    ChunkRing(const ChunkRing&) = delete;
    ChunkRing& operator=(const ChunkRing&) = delete;
    ~ChunkRing() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        reader_.join();
        if (writer_.joinable()) writer_.join();
    }

    // The next chunk in order, empty after the last one. Throws when a read
    // or a write has failed.
    std::span<const char> next() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return hashed_ < read_ || readEnded_ || !failure_.empty(); });
        if (!failure_.empty()) failCopy(failure_);
        if (hashed_ == read_) return {};
        const size_t slot = hashed_ % ringChunks;
        return {buffers_.get() + slot * chunkBytes, sizes_[slot]};
    }

    // The chunk from next() is hashed: on to the writer, or back to the reader.
    void hashed() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++hashed_;
        }
        changed_.notify_all();
    }

    // Waits until every hashed chunk is written; throws when a write failed.
    void finish() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return copy_ == nullptr || written_ == hashed_ || !failure_.empty(); });
        if (!failure_.empty()) failCopy(failure_);
    }

private:
    static constexpr size_t ringChunks = 8;
    // The copy goes to the disk every few chunks while the rest is hashed, so
    // the flush before the image is placed finds little left to do.
    static constexpr uint64_t flushEveryChunks = 4;

    void fail(const std::string& failure) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (failure_.empty()) failure_ = failure;
        }
        changed_.notify_all();
    }

    // The next free chunk of the ring, or null when the ring is stopping.
    char* freeChunk() {
        std::unique_lock<std::mutex> lock(mutex_);
        const auto freed = [this] { return copy_ != nullptr ? written_ : hashed_; };
        changed_.wait(lock, [&] { return stopping_ || read_ - freed() < ringChunks; });
        if (stopping_) return nullptr;
        return buffers_.get() + (read_ % ringChunks) * chunkBytes;
    }

    void chunkRead(DWORD size) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            sizes_[read_ % ringChunks] = size;
            ++read_;
        }
        changed_.notify_all();
    }

    // Reads one run of an input: whole stored sectors at a time when they
    // carry subchannel data, which is dropped from the chunk in place.
    bool readRun(InputFile& input, const StoredRun& run, bool useHead) {
        uint64_t left = run.bytes;
        while (left > 0) {
            char* chunk = freeChunk();
            if (chunk == nullptr) return false;
            DWORD size = 0;
            if (useHead && left == run.bytes) {
                // The start was read when the form was told.
                size = static_cast<DWORD>(input.head.size());
                std::copy(input.head.begin(), input.head.end(), chunk);
                left -= size;
            } else {
                const uint64_t most = run.stride == 0 ? chunkBytes : chunkBytes / run.stride * run.stride;
                const auto wanted = static_cast<DWORD>(std::min<uint64_t>(left, most));
                if (!ReadFile(input.handle.get(), chunk, wanted, &size, nullptr) || size != wanted) {
                    fail("Cannot read " + pathToUtf8(input.path));
                    return false;
                }
                left -= size;
                if (run.stride != 0) {
                    const DWORD sectors = size / run.stride;
                    for (DWORD sector = 1; sector < sectors; ++sector) {
                        std::memmove(chunk + sector * rawSectorBytes, chunk + sector * run.stride, rawSectorBytes);
                    }
                    size = sectors * rawSectorBytes;
                }
            }
            chunkRead(size);
        }
        return true;
    }

    void read() {
        for (InputFile& input : inputs_) {
            if (input.runs.empty()) {
                if (!readRun(input, {0, input.size, 0}, !input.head.empty())) return;
                continue;
            }
            for (const StoredRun& run : input.runs) {
                LARGE_INTEGER offset{};
                offset.QuadPart = static_cast<LONGLONG>(run.offset);
                if (!SetFilePointerEx(input.handle.get(), offset, nullptr, FILE_BEGIN)) {
                    fail("Cannot read " + pathToUtf8(input.path));
                    return;
                }
                if (!readRun(input, run, false)) return;
            }
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            readEnded_ = true;
        }
        changed_.notify_all();
    }

    void write() {
        for (uint64_t chunk = 0;; ++chunk) {
            const char* data = nullptr;
            DWORD size = 0;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(lock, [this] { return stopping_ || written_ < hashed_; });
                if (stopping_) return;
                data = buffers_.get() + (written_ % ringChunks) * chunkBytes;
                size = sizes_[written_ % ringChunks];
            }
            DWORD written = 0;
            if (!WriteFile(copy_, data, size, &written, nullptr) || written != size ||
                ((chunk + 1) % flushEveryChunks == 0 && !FlushFileBuffers(copy_))) {
                fail(writeFailure_);
                return;
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                ++written_;
            }
            changed_.notify_all();
        }
    }

    std::vector<InputFile>& inputs_;
    HANDLE copy_;
    std::string writeFailure_;
    std::unique_ptr<char[]> buffers_;
    std::array<DWORD, ringChunks> sizes_{};
    std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t read_ = 0;  // chunks read, hashed and written so far
    uint64_t hashed_ = 0;
    uint64_t written_ = 0;
    bool readEnded_ = false;
    std::string failure_;  // the first failure of a read or a write
    bool stopping_ = false;
    std::thread reader_;  // last: they start once everything above is ready
    std::thread writer_;
};

}  // namespace

std::string copyAndHash(std::vector<InputFile>& inputs, HANDLE copy, const std::string& writeFailure,
                        const std::string& phrase, const ImportProgress& progress,
                        std::vector<std::string>* inputDigests) {
    uint64_t total = 0;
    for (const InputFile& input : inputs) total += input.size;
    ChunkRing ring(inputs, copy, writeFailure);
    Sha256Stream sha;
    std::optional<Sha256Stream> inputSha;
    if (inputDigests) inputSha.emplace();
    size_t input = 0;
    uint64_t inputLeft = inputs.empty() ? 0 : inputs.front().size;
    uint64_t done = 0;
    int lastPercent = -1;
    for (std::span<const char> chunk = ring.next(); !chunk.empty(); chunk = ring.next()) {
        sha.add(chunk.data(), chunk.size());
        if (inputSha) {
            // Empty inputs have no chunk: their digest is that of nothing.
            while (inputLeft == 0) {
                inputDigests->push_back(inputSha->finishHex());
                inputSha.emplace();
                inputLeft = inputs[++input].size;
            }
            inputSha->add(chunk.data(), chunk.size());
            inputLeft -= chunk.size();
        }
        ring.hashed();
        done += chunk.size();
        const auto percent = static_cast<int>(1 + done * 98 / total);
        if (percent != lastPercent) progress(percent, phrase);
        lastPercent = percent;
    }
    ring.finish();
    if (inputSha) {
        while (inputDigests->size() < inputs.size()) {
            inputDigests->push_back(inputSha->finishHex());
            inputSha.emplace();
        }
    }
    return sha.finishHex();
}

}  // namespace quellmark::setup
