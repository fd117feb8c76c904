// The first two build steps: prove the user's disc image is the supported
// release (size, then SHA-256 with progress 1 to 9), then read the game
// program out of it into the work folder's "input" folder.
#pragma once

#include "builder/build_context.h"

namespace quellmark::builder {

void verifyDisc(BuildContext& context);
void extractProgram(BuildContext& context);

}  // namespace quellmark::builder
