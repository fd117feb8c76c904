#include "builder/steps/recompile_step.h"

#include "builder/recipe_path.h"
#include "builder/tool_run.h"
#include "builder/toolchain.h"
#include "common/held_files.h"
#include "common/installation_layout.h"

namespace quellmark::builder {

void runRecompileStep(BuildContext& context) {
    namespace fs = std::filesystem;
    context.progress.reportStart("Translating the game program to C");
    // A stale copy from an earlier build that another program still holds
    // open is overwritten in place.
    copyFileReplacing(gameConfigPath(context.installationRoot), context.workFolder / gameConfigName,
                      context.filePatience());
    const fs::path bios = context.workFolder / L"quorrix" / L"bios";
    fs::create_directories(bios);
    copyFileReplacing(context.kitFolder / L"quorrix" / L"bios" / L"OpenBIOS.toml", bios / L"OpenBIOS.toml",
                      context.filePatience());

    const ArgumentList arguments{(context.kitFolder / L"recompiler" / L"quorrix-game.exe").native(), L"--config",
                                 gameConfigName};
    runTool(context, arguments, toolchainEnvironment(context), "The recompiler");

    context.progress.reportEnd("Checking the translation");
    const fs::path generated = context.workFolder / L"generated";
    for (const auto& [name, digest] : asObject(member(member(context.recipe, "recompile"), "generated")).members) {
        verifyFileHash(generated / recipeRelativePath(name), asString(digest), "Translated code");
    }
}

}  // namespace quellmark::builder
