#include "setup/dump_layout.h"

#include <algorithm>
#include <streambuf>

namespace quellmark::setup {
namespace {

uint64_t fieldAt(const std::string& bytes, uint64_t at, unsigned width, bool bigEndian) {
    if (at > bytes.size() || bytes.size() - at < width) {
        throw DamagedDescriptor("a field at byte " + std::to_string(at) + " lies past its end (" +
                                std::to_string(bytes.size()) + " bytes)");
    }
    uint64_t value = 0;
    for (unsigned i = 0; i < width; ++i) {
        const auto byte = static_cast<uint8_t>(bytes[static_cast<size_t>(at) + (bigEndian ? i : width - 1 - i)]);
        value = value << 8 | byte;
    }
    return value;
}

// Reads the disc's bytes a sector (or a few KiB) at a time, skipping the
// subchannel bytes of a run that stores them.
class RunBuffer : public std::streambuf {
public:
    RunBuffer(std::unique_ptr<std::istream> file, std::vector<StoredRun> runs)
        : file_(std::move(file)), runs_(std::move(runs)) {
        for (const StoredRun& run : runs_) total_ += run.discBytes();
    }

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        if (!fill()) return traits_type::eof();
        return traits_type::to_int_type(*gptr());
    }

    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode) override {
        const uint64_t here = position_ - static_cast<uint64_t>(egptr() - gptr());
        const auto base = static_cast<off_type>(direction == std::ios_base::beg   ? 0
                                                : direction == std::ios_base::cur ? here
                                                                                  : total_);
        return seekpos(pos_type(base + offset), std::ios_base::in);
    }

    pos_type seekpos(pos_type target, std::ios_base::openmode) override {
        const off_type at = target;
        if (at < 0 || static_cast<uint64_t>(at) > total_) return pos_type(off_type(-1));
        position_ = static_cast<uint64_t>(at);
        setg(buffer_, buffer_, buffer_);
        return target;
    }

private:
    // Reads what follows position_ within its run, up to a sector's end.
    bool fill() {
        uint64_t start = 0;
        for (const StoredRun& run : runs_) {
            const uint64_t size = run.discBytes();
            if (position_ < start + size) {
                const uint64_t within = position_ - start;
                uint64_t stored = run.offset + within;
                uint64_t available = std::min<uint64_t>(size - within, sizeof buffer_);
                if (run.stride != 0) {
                    stored = run.offset + within / rawSectorBytes * run.stride + within % rawSectorBytes;
                    available = std::min<uint64_t>(available, rawSectorBytes - within % rawSectorBytes);
                }
                file_->clear();
                file_->seekg(static_cast<std::streamoff>(stored));
                file_->read(buffer_, static_cast<std::streamsize>(available));
                if (file_->gcount() <= 0) return false;
                setg(buffer_, buffer_, buffer_ + file_->gcount());
                position_ += static_cast<uint64_t>(file_->gcount());
                return true;
            }
            start += size;
        }
        return false;
    }

    std::unique_ptr<std::istream> file_;
    std::vector<StoredRun> runs_;
    uint64_t total_ = 0;
    uint64_t position_ = 0;  // of the end of what the buffer holds
    char buffer_[rawSectorBytes];
};

class RunStream : public std::istream {
public:
    RunStream(std::unique_ptr<std::istream> file, std::vector<StoredRun> runs)
        : std::istream(nullptr), buffer_(std::move(file), std::move(runs)) {
        rdbuf(&buffer_);
    }

private:
    RunBuffer buffer_;
};

}  // namespace

uint64_t DumpLayout::discBytes() const {
    uint64_t total = 0;
    for (const StoredRun& run : runs) total += run.discBytes();
    return total;
}

uint64_t littleEndianAt(const std::string& bytes, uint64_t at, unsigned width) { return fieldAt(bytes, at, width, false); }
uint64_t bigEndianAt(const std::string& bytes, uint64_t at, unsigned width) { return fieldAt(bytes, at, width, true); }

std::unique_ptr<std::istream> discBytesStream(std::unique_ptr<std::istream> dataFile, std::vector<StoredRun> runs) {
    return std::make_unique<RunStream>(std::move(dataFile), std::move(runs));
}

}  // namespace quellmark::setup
