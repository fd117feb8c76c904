#include "builder/disc_intake.h"

#include <algorithm>
#include <fstream>

#include "builder/build_error.h"
#include "builder/build_log.h"
#include "builder/builder_state.h"
#include "builder/iso9660.h"
#include "builder/recipe_path.h"
#include "common/files.h"
#include "common/sha256.h"

namespace quellmark::builder {

void verifyDisc() {
    const BuilderState& state = builderState();
    const JsonValue& disc = member(state.recipe, "disc");
    if (!std::filesystem::exists(state.discImagePath)) {
        failBuild("The disc image is missing. Run Setup again and select your disc image.");
    }
    const int64_t expectedSize = asInteger(member(disc, "size"));
    if (expectedSize < 0 || std::filesystem::file_size(state.discImagePath) != static_cast<uint64_t>(expectedSize)) {
        failBuild("The disc image is not the supported Quellmark USA (KQTR-04170) raw dump.");
    }
    // Eight steps over the image, reported as 1 to 9, each at most once.
    int32_t lastStep = -1;
    const std::string digest = sha256File(state.discImagePath, [&lastStep](uint64_t done, uint64_t total) {
        const auto step = static_cast<int32_t>(done * 8 / std::max<uint64_t>(total, 1));
        if (step != lastStep) {
            lastStep = step;
            reportProgress(step + 1, "Verifying your disc image");
        }
        return true;
    });
    if (digest != asString(member(disc, "sha256"))) {
        failBuild("The disc image does not match the supported Quellmark USA release.");
    }
}

void extractProgram() {
    const BuilderState& state = builderState();
    reportProgress(10, "Reading the game program from your disc");
    const JsonValue& exe = member(state.recipe, "exe");
    std::ifstream image(state.discImagePath, std::ios::binary);
    if (!image) failBuild("Cannot open the disc image.");
    const std::string program = readProgramFromDisc(image, asString(member(exe, "iso_name")));
    if (sha256Hex(program) != asString(member(exe, "sha256"))) {
        failBuild("The game program on this disc is not the supported KQTR-04170 revision.");
    }
    writeFileAtomic(state.workFolder / L"input" / recipeRelativePath(asString(member(exe, "file"))), program);
}

}  // namespace quellmark::builder
