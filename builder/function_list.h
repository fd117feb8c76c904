// "functions.txt" for the recompiler: the program's entry point and every
// target of a MIPS jump-and-link into its text, followed by the hand-kept
// seed list from the kit. The recipe holds the digest of the whole file, so
// every byte of the layout (comment lines, CR LF) is fixed; the layout
// itself is made in function_list_scan.
#pragma once

#include "builder/build_context.h"

namespace quellmark::builder {

// Builds the list from the extracted program, checks it against the recipe
// and writes work\input\functions.txt.
void writeFunctionList(BuildContext& context);

}  // namespace quellmark::builder
