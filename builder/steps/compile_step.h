// Compiling the generated C into object files, several compilers at a time,
// each object proved against the recipe as soon as its compiler ends.
#pragma once

#include <string>

#include "builder/build_context.h"
#include "common/child_process.h"

namespace quellmark::builder {

void runCompileStep(BuildContext& context);

// gcc.exe and the expanded arguments of the recipe's compile profile.
ArgumentList buildCompilerCommand(const BuildContext& context, const std::string& profileName);

// Replaces the first "@KIT/" and then the first "@WORK/" with the kit and
// work folders; the rest of the argument is a relative path with slashes,
// and one that could leave its folder fails with "Invalid path in recipe: ".
std::wstring expandProfileArgument(const BuildContext& context, const std::wstring& argument);

}  // namespace quellmark::builder
