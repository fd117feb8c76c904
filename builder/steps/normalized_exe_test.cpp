#include "builder/steps/normalized_exe.h"

#include <gtest/gtest.h>

#include "common/files.h"
#include "common/sha256.h"
#include "common/text.h"
#include "tests/support/error_message.h"
#include "tests/support/test_folder.h"

namespace quellmark::builder {
namespace {

using testing::errorMessage;
using testing::TestFolder;

// A minimal image: DOS header pointing at a PE signature at 0x80.
std::string fakeExe(size_t size = 0x200) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 13 + 1);
    bytes.replace(0, 2, "MZ");
    bytes.replace(60, 4, std::string("\x80\0\0\0", 4));
    bytes.replace(0x80, 4, std::string("PE\0\0", 4));
    return bytes;
}

std::string normalizedOf(const TestFolder& folder, const std::string& bytes) {
    writeFileAtomic(folder / L"game.exe", bytes);
    return normalizedExeSha256(folder / L"game.exe");
}

TEST(NormalizedExeTest, IgnoresTimeStampAndChecksumOnly) {
    TestFolder folder;
    const std::string original = fakeExe();
    std::string zeroed = original;
    zeroed.replace(0x80 + 8, 4, 4, '\0');
    zeroed.replace(0x80 + 88, 4, 4, '\0');
    const std::string digest = normalizedOf(folder, original);
    EXPECT_EQ(digest, sha256Hex(zeroed));
    EXPECT_EQ(readFileBytes(folder / L"game.exe"), original);  // the file is not changed

    std::string relinked = original;
    relinked.replace(0x80 + 8, 4, "\x11\x22\x33\x44");
    relinked.replace(0x80 + 88, 4, "\x55\x66\x77\x88");
    EXPECT_EQ(normalizedOf(folder, relinked), digest);

    for (const size_t changed : {size_t{0x80 + 7}, size_t{0x80 + 12}, size_t{0x80 + 87}, size_t{0x80 + 92}}) {
        std::string other = original;
        other[changed] = static_cast<char>(other[changed] ^ 1);
        EXPECT_NE(normalizedOf(folder, other), digest) << changed;
    }
}

TEST(NormalizedExeTest, RejectsFilesWithoutAPeHeader) {
    TestFolder folder;
    const std::string path = pathToUtf8(folder / L"game.exe");
    std::string wrongSignature = fakeExe();
    wrongSignature[0x81] = 'X';
    std::string pointsPastTheEnd = fakeExe(0x80 + 91);
    const std::pair<std::string, std::string> cases[] = {
        {fakeExe(0x80 + 92), "(no error)"},
        {fakeExe().substr(0, 63), "Not an executable: " + path},
        {pointsPastTheEnd, "Not an executable: " + path},
        {wrongSignature, "Not an executable: " + path},
    };
    for (const auto& [bytes, message] : cases) EXPECT_EQ(errorMessage([&] { normalizedOf(folder, bytes); }), message);
}

}  // namespace
}  // namespace quellmark::builder
