#include "builder/disc_intake.h"

#include <fstream>

#include "builder/build_error.h"
#include "builder/iso9660.h"
#include "builder/recipe_path.h"
#include "common/files.h"
#include "common/sha256.h"

namespace quellmark::builder {

void verifyDisc(BuildContext& context) {
    const JsonValue& disc = member(context.recipe, "disc");
    if (!std::filesystem::exists(context.discImagePath)) {
        failBuild("The disc image is missing. Run Setup again and select your disc image.");
    }
    const int64_t expectedSize = asInteger(member(disc, "size"));
    if (expectedSize < 0 || std::filesystem::file_size(context.discImagePath) != static_cast<uint64_t>(expectedSize)) {
        failBuild("The disc image is not the supported Quellmark USA (KQTR-04170) raw dump.");
    }
    // Steps over the image across the whole range, each reported at most once.
    int32_t lastPercent = -1;
    const std::string digest = sha256File(context.discImagePath, [&](uint64_t done, uint64_t total) {
        const int32_t percent = context.progress.percentAt(done, total);
        if (percent != lastPercent) {
            lastPercent = percent;
            context.progress.report(done, total, "Verifying your disc image");
        }
        return true;
    });
    if (digest != asString(member(disc, "sha256"))) {
        failBuild("The disc image does not match the supported Quellmark USA release.");
    }
}

void extractProgram(BuildContext& context) {
    context.progress.reportStart("Reading the game program from your disc");
    const JsonValue& exe = member(context.recipe, "exe");
    std::ifstream image(context.discImagePath, std::ios::binary);
    if (!image) failBuild("Cannot open the disc image.");
    // The program's name is read only once the file system has been read, so
    // a damaged image says so even where the recipe is broken too.
    const std::string root = readRootDirectory(image);
    const std::string program = readProgramFromRoot(image, root, asString(member(exe, "iso_name")));
    if (sha256Hex(program) != asString(member(exe, "sha256"))) {
        failBuild("The game program on this disc is not the supported KQTR-04170 revision.");
    }
    writeFileAtomic(context.workFolder / L"input" / recipeRelativePath(asString(member(exe, "file"))), program,
                    context.filePatience());
}

}  // namespace quellmark::builder
