#include "tests/support/psx_exe_writer.h"

#include <gtest/gtest.h>

namespace quellmark::testing {
namespace {

TEST(PsxExeWriterTest, HeaderFieldsAndTextAfter2048Bytes) {
    PsxProgram program;
    program.entry = 0x80010180;
    program.load = 0x80010000;
    program.text = std::string(16, '\x11');
    const std::string exe = writePsxExe(program);
    ASSERT_EQ(exe.size(), 2048u + 16);
    EXPECT_EQ(exe.substr(0, 8), "PS-X EXE");
    EXPECT_EQ(wordAt(exe, 16), 0x80010180u);
    EXPECT_EQ(wordAt(exe, 24), 0x80010000u);
    EXPECT_EQ(wordAt(exe, 28), 16u);
    EXPECT_EQ(exe.substr(2048), program.text);
    EXPECT_EQ(static_cast<unsigned char>(exe[16]), 0x80u);  // little-endian

    program.textSize = 0x1000;
    EXPECT_EQ(wordAt(writePsxExe(program), 28), 0x1000u);
}

TEST(PsxExeWriterTest, JalEncodesOpcodeThreeAndTheWordAddress) {
    const uint32_t word = jalWord(0x80012344);
    EXPECT_EQ(word >> 26, 3u);
    EXPECT_EQ((word & 0x03FFFFFF) << 2, 0x00012344u);
    std::string text(8, '\0');
    putWord(text, 4, word);
    EXPECT_EQ(wordAt(text, 4), word);
}

}  // namespace
}  // namespace quellmark::testing
