// Everything one build works with: its folders and options, the recipe, the
// build log and the progress range of the step that runs. The driver fills
// it before the first step and hands it to every step by reference; tests
// make their own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "builder/build_log.h"
#include "common/file_patience.h"
#include "common/json.h"
#include "common/held_file_wording.h"
#include "common/text.h"

namespace quellmark::builder {

// CRC-32 text -> page bytes: what the first start captured, for the kernel step.
using PageMap = std::map<std::string, std::string>;

struct BuildContext {
    BuildContext() = default;
    BuildContext(const BuildContext&) = delete;
    BuildContext& operator=(const BuildContext&) = delete;

    std::filesystem::path installationRoot;
    std::filesystem::path kitFolder;   // installationRoot\kit
    std::filesystem::path gameFolder;  // installationRoot\game
    std::filesystem::path workFolder;  // installationRoot\work, scratch for one build
    std::filesystem::path discImagePath;
    std::filesystem::path logPath;
    int32_t jobCount = 0;  // 0: the compile step chooses
    bool keepWork = false;
    JsonValue recipe;
    BuildLog log;
    StepProgress progress{log, 0, 0};  // the running step's range, set by the driver
    PageMap kernelPages;               // from the first start to the kernel capture files

    void logLine(const std::string& text) { log.logLine(text); }
    // How the build's own file moves, copies and removals wait for another
    // program (a scanner, a sync tool) to let go: each wait goes to the log,
    // so a slow build on a busy PC shows where its time went.
    FilePatience filePatience() {
        return {scannerFileWait, [this](const std::filesystem::path& file, std::chrono::milliseconds waited) {
                    logLine(heldFileWaitLine(pathToUtf8(file), waited.count()));
                }};
    }
};

}  // namespace quellmark::builder
