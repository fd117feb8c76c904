#include "common/sha256.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <utility>
#include <vector>

#include "common/files.h"
#include "common/text.h"
#include "common/win_handle.h"
#include "tests/support/error_message.h"
#include "tests/support/test_folder.h"

namespace quellmark {
namespace {

using testing::errorMessage;
using testing::TestFolder;

constexpr const char* emptyDigest = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

TEST(Sha256Test, KnownDigests) {
    EXPECT_EQ(sha256Hex(""), emptyDigest);
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// Bytes that arrive in pieces, empty ones among them, hash as the whole does.
TEST(Sha256Test, AStreamInPiecesGivesTheDigestOfTheWhole) {
    const std::string text = "The quick brown fox jumps over the lazy dog";
    Sha256Stream stream;
    for (size_t at = 0; at < text.size(); at += 7) stream.add(text.data() + at, std::min<size_t>(7, text.size() - at));
    stream.add(text.data(), 0);
    EXPECT_EQ(stream.finishHex(), "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592");
    EXPECT_EQ(sha256Hex(text), "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592");
}

TEST(Sha256Test, FileProgressRunsOncePerChunk) {
    TestFolder folder;
    constexpr uint64_t chunk = 4 * 1024 * 1024;
    struct Case {
        uint64_t size;
        std::vector<std::pair<uint64_t, uint64_t>> calls;
    };
    const Case cases[] = {
        {0, {}},
        {chunk, {{chunk, chunk}}},
        {chunk + 1, {{chunk, chunk + 1}, {chunk + 1, chunk + 1}}},
    };
    for (const auto& c : cases) {
        const std::string bytes(c.size, 'q');
        writeFileAtomic(folder / L"image.bin", bytes);
        std::vector<std::pair<uint64_t, uint64_t>> calls;
        const std::string digest = sha256File(folder / L"image.bin", [&](uint64_t done, uint64_t total) {
            calls.emplace_back(done, total);
            return true;
        });
        EXPECT_EQ(digest, sha256Hex(bytes)) << c.size;
        EXPECT_EQ(calls, c.calls) << c.size;
    }
    EXPECT_EQ(sha256File(folder / L"image.bin", {}), sha256Hex(std::string(chunk + 1, 'q')));
}

// A file can hold more than the size it reports (here a system file that
// says 0 bytes): what the small buffer does not take goes on in whole
// chunks, so the callback still runs once per 4 MiB, not once per 4 KiB.
TEST(Sha256Test, FileLargerThanItsReportedSizeIsHashedInWholeChunks) {
    const std::filesystem::path memoryMap = L"Z:\\proc\\self\\smaps";
    std::vector<std::pair<uint64_t, uint64_t>> calls;
    sha256File(memoryMap, [&](uint64_t done, uint64_t total) {
        calls.emplace_back(done, total);
        return true;
    });
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_GT(calls[0].first, 4096u);  // more than the small buffer holds
    EXPECT_EQ(calls[0].second, 0u);
}

TEST(Sha256Test, CancelStopsAfterTheFirstChunk) {
    TestFolder folder;
    writeFileAtomic(folder / L"image.bin", std::string(9 * 1024 * 1024, 'q'));
    int calls = 0;
    EXPECT_EQ(errorMessage([&] { sha256File(folder / L"image.bin", [&](uint64_t, uint64_t) { return ++calls > 1; }); }),
              "Cancelled");
    EXPECT_EQ(calls, 1);
}

TEST(Sha256Test, FileErrors) {
    TestFolder folder;
    const auto missing = folder / L"missing.bin";
    EXPECT_EQ(errorMessage([&] { sha256File(missing, {}); }), "Cannot open " + pathToUtf8(missing));

    // Another process writing the file: the read-only share mode refuses it.
    const auto busy = folder / L"busy.bin";
    writeFileAtomic(busy, "data");
    UniqueHandle writer(CreateFileW(busy.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(writer);
    EXPECT_EQ(errorMessage([&] { sha256File(busy, {}); }), "Cannot open " + pathToUtf8(busy));
}

}  // namespace
}  // namespace quellmark
