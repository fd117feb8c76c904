#include "builder/function_list.h"

#include "builder/build_error.h"
#include "builder/function_list_scan.h"
#include "builder/recipe_path.h"
#include "common/files.h"
#include "common/sha256.h"
#include "common/text.h"

namespace quellmark::builder {

void writeFunctionList(BuildContext& context) {
    const JsonValue& seeds = member(context.recipe, "seeds");
    const std::string& programName = asString(member(member(context.recipe, "exe"), "file"));
    const std::filesystem::path input = context.workFolder / L"input";
    const std::string program = readFileBytes(input / utf8ToWide(programName));
    requirePsxExe(program);
    const std::filesystem::path extra = recipeRelativePath(asString(member(seeds, "extra")));
    const std::string extraSeeds = readFileBytes(context.kitFolder / extra);
    const std::string list = formatFunctionList(program, programName, extraSeeds);
    if (sha256Hex(list) != asString(member(seeds, "sha256"))) {
        failBuild("The function list differs from the tested release.");
    }
    writeFileAtomic(input / L"functions.txt", list, context.filePatience());
}

}  // namespace quellmark::builder
