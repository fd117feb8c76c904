/*
 * Builds small PlayStation executables in memory, a header followed by the program text, with the
 * little-endian word helpers this takes.
 */
#include "tests/support/psx_exe_writer.h"

namespace quellmark::testing {

std::string writePsxExe(const PsxProgram& program) {
    std::string header(psxHeaderSize, '\0');
    header.replace(0, 8, "PS-X EXE");
    putWord(header, 16, program.entry);
    putWord(header, 20, 0);  // initial gp
    putWord(header, 24, program.load);
    // An explicit textSize wins over the real length, so a header can disagree with its text.
    putWord(header, 28, program.textSize.value_or(static_cast<uint32_t>(program.text.size())));
    putWord(header, 48, 0x801FFFF0);  // initial stack pointer
    return header + program.text;
}

// Opcode 3 plus the word address: 0x80010000 gives 0x0C004000.
uint32_t jalWord(uint32_t target) { return (3u << 26) | ((target >> 2) & 0x03FFFFFF); }

void putWord(std::string& text, size_t offset, uint32_t word) {
    for (int i = 0; i < 4; ++i) text[offset + i] = static_cast<char>((word >> (8 * i)) & 0xFF);
}

uint32_t wordAt(const std::string& bytes, size_t offset) {
    uint32_t word = 0;
    for (int i = 3; i >= 0; --i) word = (word << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return word;
}

}  // namespace quellmark::testing
