// The byte-level half of the function list: the PS-X EXE header check and
// the scan of the program text for jump-and-link targets, formatted as the
// complete "functions.txt". Kept apart from the step that reads and writes
// the files so it builds natively too. Byte-level code: no <windows.h>.
#pragma once

#include <string>

namespace quellmark::builder {

// Fails with "The extracted program is not a PS-X EXE." unless program has a PS-X EXE header.
void requirePsxExe(const std::string& program);

// program: the PS-X EXE file; programName: printed in the first line;
// extraSeeds: appended unchanged. Fails with "The extracted program is not a PS-X EXE."
std::string formatFunctionList(const std::string& program, const std::string& programName,
                               const std::string& extraSeeds);

}  // namespace quellmark::builder
