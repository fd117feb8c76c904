// What the launcher does with its command line: the start-up common to every
// form, the choice of the form and the exit code it ends with.
#pragma once

#include <string>
#include <vector>

namespace quellmark::launcher {

// The process command line split the way Windows programs split it; argument
// 0 is the program. Empty when the platform could not split it.
std::vector<std::wstring> commandLineArguments();
// Runs the form the arguments ask for and returns the process exit code.
int runLauncher(const std::vector<std::wstring>& arguments);

}  // namespace quellmark::launcher
