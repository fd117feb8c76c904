#include "builder/steps/recompile_step.h"

#include "builder/build_log.h"
#include "builder/builder_state.h"
#include "builder/recipe_path.h"
#include "builder/tool_run.h"
#include "builder/toolchain.h"
#include "common/installation_layout.h"

namespace quellmark::builder {

void runRecompileStep() {
    const BuilderState& state = builderState();
    namespace fs = std::filesystem;
    reportProgress(13, "Translating the game program to C");
    fs::copy_file(gameConfigPath(state.installationRoot), state.workFolder / gameConfigName,
                  fs::copy_options::overwrite_existing);
    const fs::path bios = state.workFolder / L"quorrix" / L"bios";
    fs::create_directories(bios);
    fs::copy_file(state.kitFolder / L"quorrix" / L"bios" / L"OpenBIOS.toml", bios / L"OpenBIOS.toml",
                  fs::copy_options::overwrite_existing);

    const ArgumentList arguments{(state.kitFolder / L"recompiler" / L"quorrix-game.exe").native(), L"--config",
                                 gameConfigName};
    runTool(arguments, toolchainEnvironment(), "The recompiler");

    reportProgress(17, "Checking the translation");
    const fs::path generated = state.workFolder / L"generated";
    for (const auto& [name, digest] : asObject(member(member(state.recipe, "recompile"), "generated")).members) {
        verifyFileHash(generated / recipeRelativePath(name), asString(digest), "Translated code");
    }
}

}  // namespace quellmark::builder
