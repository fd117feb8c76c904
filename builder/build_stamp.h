// "build-stamp.json" in the game folder: written last by a successful build,
// read by the launcher to decide whether the game is built. Its bytes are
// fixed (member order, two-space indentation, LF line ends).
#pragma once

#include <string>
#include <vector>

#include "builder/build_context.h"

namespace quellmark::builder {

struct UtcTime {
    int year, month, day, hour, minute, second;
};

std::string formatBuildStamp(const std::string& version, const std::string& exeNormalizedSha256,
                             const std::vector<std::string>& kernelModules, const UtcTime& builtUtc);

// Writes the stamp from the recipe into the game folder, dated now.
void writeBuildStamp(BuildContext& context);

}  // namespace quellmark::builder
