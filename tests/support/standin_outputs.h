// What the stand-in tools produce from their inputs. The stand-in programs
// call these to write their outputs; the kit generator calls them with the
// inputs a correct build hands the tools, to record in the recipe the
// digests the builder must then see. Everything here is a pure function of
// its arguments, so the outputs are deterministic. Byte-level code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quellmark::testing {

// --- recompiler -----------------------------------------------------------
std::string generatedUnitName(int unit);  // "quellmark_00.c"
// The addresses of the "0x" lines of a function list, in file order.
std::vector<uint32_t> listedFunctions(const std::string& functionList);
// Generated C file `unit` of `units`: the listed functions dealt out in
// turn, headed by the digests of the program and the BIOS configuration.
std::string generatedUnit(int unit, int units, const std::string& functionList, const std::string& program,
                          const std::string& biosConfig);

// --- compiler -------------------------------------------------------------
// The object file for a source compiled with the given flags (the compiler's
// options other than paths, joined by spaces).
std::string compiledObject(const std::string& source, const std::string& flags);

// --- linker ---------------------------------------------------------------
struct LinkPiece {
    std::string option;  // a library option such as "-lwinmm", or empty for a file
    std::string name;    // a file's name (last path component)
    std::string bytes;   // a file's contents
};
// The record the linker appends to the game template: the command-line
// arguments, then every object and library in response-file order.
std::string linkManifest(const std::vector<std::string>& arguments, const std::vector<LinkPiece>& pieces);
// The template with the manifest appended and the two build-dependent
// header fields set.
std::string linkedExecutable(const std::string& templateImage, const std::string& manifest, uint32_t timeStamp,
                             uint32_t checksum);

// --- game and kernel pages ------------------------------------------------
constexpr size_t kernelPageSize = 4096;
constexpr int capturedPageCount = 5;  // the game captures pages 0 to 4
constexpr size_t kernelPagesBase = 0x20000;  // where page 0 lies in the BIOS image
std::string openbiosImage();  // 512 KiB, deterministic
// Page `index` as the game captures it: the BIOS bytes at its place with
// two ranges of run-time state written over them.
std::string capturedPage(const std::string& openbios, int index);

// --- overlay compiler -----------------------------------------------------
std::string kernelSource(const std::string& name, const std::string& page);
std::string kernelObject(const std::string& name, const std::string& page);
std::string kernelModule(const std::string& name, const std::string& page);

// --- configuration files ----------------------------------------------------
// The value of the first `key = value` line of a TOML text (quotes removed),
// or empty. The stand-ins read only such flat keys.
std::string tomlValue(const std::string& text, const std::string& key);

}  // namespace quellmark::testing
