// Whether an installation folder is shallow enough for the files that go
// below it: the rule the builder applies too (common/tool_path.h), here for
// setup's folder page.
//
// The deepest path is a fact of the kit the installer carries: the
// installer is made with the longest relative path among the files it
// places and the files the kit's recipe has the build write (the builder's
// list, builder/written_paths.h), and hands it to
// "QuellmarkDiscImport.exe --check-folder <folder> <deepest path>".
#pragma once

#include "common/tool_path.h"

namespace quellmark::setup {

using quellmark::longPathProblem;

}  // namespace quellmark::setup
