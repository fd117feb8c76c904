// A fresh build context for a builder unit test, owned by the test: folders
// as the test gives them and, when asked for, a log the test reads back.
#pragma once

#include <filesystem>
#include <string>

#include "builder/build_context.h"
#include "common/files.h"

namespace quellmark::testing {

class BuildContextFixture {
public:
    BuildContextFixture(const std::filesystem::path& kitFolder, const std::filesystem::path& workFolder) {
        context.kitFolder = kitFolder;
        context.workFolder = workFolder;
    }

    void openLog(const std::filesystem::path& path) {
        context.logPath = path;
        context.log.open(path);
    }
    // Every line is flushed as it is written.
    std::string logText() const { return readFileBytes(context.logPath); }

    builder::BuildContext context;
};

}  // namespace quellmark::testing
