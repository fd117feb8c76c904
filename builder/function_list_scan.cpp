#include "builder/function_list_scan.h"

#include <cstdint>
#include <cstdio>
#include <set>

#include "builder/build_error.h"
#include "builder/iso9660.h"

namespace quellmark::builder {
namespace {

constexpr size_t headerSize = 2048;
constexpr uint32_t jalOpcode = 3;

std::set<uint32_t> jumpTargets(const std::string& text, uint32_t load, uint32_t entry) {
    std::set<uint32_t> targets{entry & 0xFFFFFFFCu};
    const auto n = static_cast<uint32_t>(text.size());
    const uint32_t end = load + n;  // modulo 2^32, like the addresses themselves
    for (size_t k = 0; k + 3 < text.size(); k += 4) {
        const uint32_t word = readLittleEndian32(text, k);
        if (word >> 26 != jalOpcode) continue;
        // A JAL keeps the top four address bits of its own address.
        const uint32_t target = ((load + static_cast<uint32_t>(k)) & 0xF0000000u) | ((word << 2) & 0x0FFFFFFCu);
        if (load <= target && target < end) targets.insert(target);
    }
    return targets;
}

template <typename... Values>
std::string formatLine(const char* format, Values... values) {
    char line[160];
    std::snprintf(line, sizeof line, format, values...);
    return line;
}

}  // namespace

void requirePsxExe(const std::string& program) {
    if (program.size() < headerSize || program.compare(0, 8, "PS-X EXE") != 0) {
        failBuild("The extracted program is not a PS-X EXE.");
    }
}

std::string formatFunctionList(const std::string& program, const std::string& programName,
                               const std::string& extraSeeds) {
    requirePsxExe(program);
    const uint32_t entry = readLittleEndian32(program, 16);
    const uint32_t load = readLittleEndian32(program, 24);
    const uint32_t textSize = readLittleEndian32(program, 28);
    const std::string text = program.substr(headerSize, textSize);

    std::string list = "# Auto-scanned JAL targets (+ entry) from " + programName + "\r\n";
    list += formatLine("# entry=0x%08x load=0x%08x text_size=0x%x\r\n", entry, load, textSize);
    list += "# First-pass only \xE2\x80\x94 add overlay / runtime discoveries as you decomp.\r\n";
    for (const uint32_t target : jumpTargets(text, load, entry)) list += formatLine("0x%08X\r\n", target);
    list += extraSeeds;
    list += "\r\n";
    return list;
}

}  // namespace quellmark::builder
