#include "builder/build_stamp.h"

#include <windows.h>

#include <cstdio>

#include "builder/build_error.h"
#include "common/files.h"
#include "common/installation_layout.h"
#include "common/json.h"
#include "common/security_refusal.h"
#include "common/shared_files.h"
#include "common/text.h"

namespace quellmark::builder {

std::string formatBuildStamp(const std::string& version, const std::string& exeNormalizedSha256,
                             const std::vector<std::string>& kernelModules, const UtcTime& builtUtc) {
    char date[64];
    std::snprintf(date, sizeof date, "%04d-%02d-%02dT%02d:%02d:%02dZ", builtUtc.year, builtUtc.month, builtUtc.day,
                  builtUtc.hour, builtUtc.minute, builtUtc.second);
    std::string stamp = "{\n  \"version\": " + jsonQuote(version);
    stamp += ",\n  \"exe_normalized_sha256\": " + jsonQuote(exeNormalizedSha256);
    stamp += ",\n  \"kernel_modules\": [";
    for (size_t i = 0; i < kernelModules.size(); ++i) {
        if (i > 0) stamp += ", ";
        stamp += jsonQuote(kernelModules[i]);
    }
    stamp += "],\n  \"built_utc\": " + jsonQuote(date) + "\n}\n";
    return stamp;
}

void writeBuildStamp(BuildContext& context) {
    // Read in the order the stamp holds them, so a recipe broken in two
    // places names the first.
    const JsonValue& recipe = context.recipe;
    const std::string& version = asString(member(recipe, "version"));
    const std::string& exeDigest = asString(member(member(recipe, "link"), "normalized_sha256"));
    std::vector<std::string> modules;
    for (const JsonValue& module : asArray(member(member(recipe, "kernel"), "modules"))) modules.push_back(asString(module));
    // The stamp vouches for the game program: one that security software
    // took since the link step (after its first start, say) gets none.
    const std::filesystem::path game = gameExecutablePath(context.gameFolder);
    std::error_code missing;
    if (!std::filesystem::exists(game, missing) && !missing) {
        failBuild(removedBuildMessage(pathToUtf8(game)));
    }
    SYSTEMTIME now{};
    GetSystemTime(&now);
    const UtcTime builtUtc{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
    writeFileAtomic(buildStampPath(context.gameFolder), formatBuildStamp(version, exeDigest, modules, builtUtc),
                    context.filePatience());
}

}  // namespace quellmark::builder
