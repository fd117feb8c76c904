// The values every build step reads: folders, options, the recipe and the
// build log. One build is one process, so they live here once for the whole
// run; the driver fills them before the first step, tests set them directly.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "common/json.h"

namespace quellmark::builder {

struct BuilderState {
    std::filesystem::path installationRoot;
    std::filesystem::path kitFolder;   // installationRoot\kit
    std::filesystem::path gameFolder;  // installationRoot\game
    std::filesystem::path workFolder;  // installationRoot\work, scratch for one build
    std::filesystem::path discImagePath;
    std::filesystem::path logPath;
    int32_t jobCount = 0;  // 0: the compile step chooses
    bool keepWork = false;
    JsonValue recipe;
    std::ofstream buildLog;  // not open (or failed): nothing is logged
};

BuilderState& builderState();

// Back to a fresh state with the log closed; for tests.
void resetBuilderState();

}  // namespace quellmark::builder
