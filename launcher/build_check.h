// Whether the game folder holds a finished build of this launcher's version:
// the game executable exists and the build stamp names the launcher's version.
// A stale stamp from an older release therefore asks for a new build.
#pragma once

#include <filesystem>

namespace quellmark::launcher {

// Reads nothing but the game executable's status and build-stamp.json; never fails.
bool isGameBuilt(const std::filesystem::path& gameFolder);

}  // namespace quellmark::launcher
