// "functions.txt" for the recompiler: the program's entry point and every
// target of a MIPS jump-and-link into its text, followed by the hand-kept
// seed list from the kit. The recipe holds the digest of the whole file, so
// every byte of the layout (comment lines, CR LF) is fixed.
#pragma once

#include <string>

namespace quellmark::builder {

// Fails with "The extracted program is not a PS-X EXE." unless program has a PS-X EXE header.
void requirePsxExe(const std::string& program);

// program: the PS-X EXE file; programName: printed in the first line;
// extraSeeds: appended unchanged. Fails with "The extracted program is not a PS-X EXE."
std::string formatFunctionList(const std::string& program, const std::string& programName,
                               const std::string& extraSeeds);

// Builds the list from the extracted program, checks it against the recipe
// and writes work\input\functions.txt.
void writeFunctionList();

}  // namespace quellmark::builder
