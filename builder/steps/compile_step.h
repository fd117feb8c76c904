// Compiling the generated C into object files, several compilers at a time,
// each object proved against the recipe as soon as its compiler ends.
#pragma once

#include <string>

#include "common/child_process.h"

namespace quellmark::builder {

void runCompileStep();

// gcc.exe and the expanded arguments of the recipe's compile profile.
ArgumentList buildCompilerCommand(const std::string& profileName);

// Replaces the first "@KIT/" and then the first "@WORK/" with the kit and
// work folders; the rest of the argument is a relative path with slashes.
std::wstring expandProfileArgument(const std::wstring& argument);

}  // namespace quellmark::builder
