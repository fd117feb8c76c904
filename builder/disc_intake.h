// The first two build steps: prove the user's disc image is the supported
// release (size, then SHA-256 with progress 1 to 9), then read the game
// program out of it into the work folder's "input" folder.
#pragma once

namespace quellmark::builder {

void verifyDisc();
void extractProgram();

}  // namespace quellmark::builder
