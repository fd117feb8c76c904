#include "tests/support/function_list.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <stdexcept>

#include "tests/support/psx_exe_writer.h"

namespace quellmark::testing {
namespace {

struct Header {
    uint32_t entry, load, textSize;
};

Header headerOf(const std::string& program) {
    if (program.size() < psxHeaderSize || program.compare(0, 8, "PS-X EXE") != 0) {
        throw std::invalid_argument("not a PS-X EXE");
    }
    return {wordAt(program, 16), wordAt(program, 24), wordAt(program, 28)};
}

}  // namespace

std::vector<uint32_t> functionEntries(const std::string& program) {
    const Header header = headerOf(program);
    const uint64_t available = program.size() - psxHeaderSize;
    const uint64_t length = std::min<uint64_t>(header.textSize, available);
    std::set<uint32_t> targets{header.entry & ~3u};
    for (uint64_t offset = 0; offset + 4 <= length; offset += 4) {
        const uint32_t word = wordAt(program, psxHeaderSize + offset);
        if ((word >> 26) != 3) continue;
        const uint32_t pc = header.load + static_cast<uint32_t>(offset);
        const uint32_t target = (pc & 0xF0000000u) | ((word & 0x03FFFFFFu) << 2);
        const uint64_t end = static_cast<uint64_t>(header.load) + length;
        // The end wraps at 4 GiB like the program counter does.
        if (target >= header.load && target < static_cast<uint32_t>(end)) targets.insert(target);
    }
    return {targets.begin(), targets.end()};
}

std::string expectedFunctionList(const std::string& program, const std::string& programFile,
                                 const std::string& extraSeeds) {
    const Header header = headerOf(program);
    char line[96];
    std::string text = "# Auto-scanned JAL targets (+ entry) from " + programFile + "\r\n";
    std::snprintf(line, sizeof line, "# entry=0x%08x load=0x%08x text_size=0x%x\r\n", header.entry, header.load,
                  header.textSize);
    text += line;
    text += "# First-pass only \xE2\x80\x94 add overlay / runtime discoveries as you decomp.\r\n";
    for (const uint32_t entry : functionEntries(program)) {
        std::snprintf(line, sizeof line, "0x%08X\r\n", entry);
        text += line;
    }
    return text + extraSeeds + "\r\n";
}

}  // namespace quellmark::testing
