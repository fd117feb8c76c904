// PS-X EXE program files: a 2048-byte header ("PS-X EXE", entry point at
// 16, load address at 24, text size at 28, little-endian) followed by the
// program text, and the MIPS words the demo program is made of. Byte-level
// code: no <windows.h>.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quellmark::testing {

struct PsxProgram {
    uint32_t entry = 0x80010000;
    uint32_t load = 0x80010000;
    std::string text;                   // the bytes loaded at `load`
    std::optional<uint32_t> textSize;   // header value; the text's length when not set
};

constexpr uint32_t psxHeaderSize = 2048;

std::string writePsxExe(const PsxProgram& program);

// The jump-and-link instruction (opcode 3) to target; the top four address
// bits come from the instruction's own address when it runs.
uint32_t jalWord(uint32_t target);
void putWord(std::string& text, size_t offset, uint32_t word);
uint32_t wordAt(const std::string& bytes, size_t offset);

}  // namespace quellmark::testing
