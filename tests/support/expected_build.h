// The test oracle of a build: from the installation's inputs, everything a
// correct build hands the tools and gets back from them (function list,
// generated sources, objects, link manifest, kernel pages and capture
// files, kernel modules). Computed here independently of the builder; the
// kit writes the digests of these into the recipe.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/json.h"

namespace quellmark::testing {

struct ProfileTemplate {
    std::string name;
    std::vector<std::string> arguments;  // with "@KIT/" and "@WORK/" tokens
};

struct CompileUnit {
    std::string profile;
    std::string source;  // below work\generated
    std::string object;  // below work\obj
    std::string sourceText;
    std::string objectBytes;
};

struct Restore {
    int64_t offset = 0;
    int64_t biosOffset = 0;
    int64_t length = 0;
};

struct KernelRecord {
    std::string page;  // CRC-32 text of the page as captured
    std::vector<Restore> restores;
    std::string crc32;  // after the restores
    JsonValue fields;   // the template, "bytes_b64" still empty
    std::string restored;
};

struct KernelCapture {
    std::string file;  // below work\kernel
    std::vector<KernelRecord> records;
    std::string text;  // the file's exact contents
};

struct BuildInputs {
    std::string program;       // the PS-X EXE on the disc
    std::string programFile;   // its name in work\input
    std::string extraSeeds;
    std::string biosConfig;    // OpenBIOS.toml
    std::string openbios;      // game\bios\openbios.bin
    std::string gameTemplate;  // the game program the linker starts from
    std::vector<std::pair<std::string, std::string>> kitFiles;  // kit-relative path (forward slashes), contents
    int compileUnits = 4;
};

struct ExpectedBuild {
    std::string functionList;
    std::vector<std::pair<std::string, std::string>> generated;  // name, contents
    std::vector<ProfileTemplate> profiles;
    std::vector<CompileUnit> units;
    std::vector<std::string> linkInputs;
    std::vector<std::string> linkLibs;
    std::vector<std::string> linkArgs;
    std::string linkManifest;
    std::string normalizedExeSha256;
    std::vector<std::string> pages;  // the recipe's "pages", a duplicate included
    std::vector<KernelCapture> captures;
    std::vector<std::pair<std::string, std::string>> kernelFiles;    // checked by digest
    std::vector<std::pair<std::string, std::string>> kernelModules;  // must exist
};

ExpectedBuild expectBuild(const BuildInputs& inputs);

// Compiler options of a profile that reach the object file: all but the
// include folders, joined by spaces (the stand-in compiler's rule).
std::string objectFlags(const std::vector<std::string>& arguments);

}  // namespace quellmark::testing
