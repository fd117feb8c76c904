// The function list a build must produce for a program: the test oracle
// behind the recipe's "seeds" digest and the recompiler stand-in's input.
// Written independently of the builder's own scan. Byte-level code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quellmark::testing {

// Entry point (low bits cleared) and every JAL target inside the text, sorted.
std::vector<uint32_t> functionEntries(const std::string& program);

// The complete "functions.txt": three comment lines, one "0x%08X" line per
// entry, the extra seed file and a final CR LF.
std::string expectedFunctionList(const std::string& program, const std::string& programFile,
                                 const std::string& extraSeeds);

}  // namespace quellmark::testing
