// Translating the game program to C: stage the configuration the recompiler
// reads into the work folder, run it there, and prove every generated C file
// against the recipe's digests.
#pragma once

#include "builder/build_context.h"

namespace quellmark::builder {

void runRecompileStep(BuildContext& context);

}  // namespace quellmark::builder
