#include "builder/steps/kernel_step.h"

#include <cstdint>
#include <vector>

#include "builder/build_error.h"
#include "builder/recipe_path.h"
#include "builder/steps/base64.h"
#include "builder/steps/crc32.h"
#include "builder/tool_run.h"
#include "builder/toolchain.h"
#include "common/files.h"
#include "common/held_files.h"
#include "common/installation_layout.h"
#include "common/sha256.h"
#include "common/text.h"

namespace quellmark::builder {
namespace {

namespace fs = std::filesystem;

// Reads a restore position or count; negative values cannot describe a byte range.
uint64_t byteCount(const JsonValue& restore, const std::string& key) {
    const int64_t value = asInteger(member(restore, key));
    if (value < 0) failBuild("Invalid kernel recipe.");
    return static_cast<uint64_t>(value);
}

void restoreFromOpenBios(std::string& page, const JsonValue& restore, const std::string& openbios) {
    const uint64_t offset = byteCount(restore, "offset");
    const uint64_t source = byteCount(restore, "openbios_offset");
    const uint64_t length = byteCount(restore, "length");
    if (openbios.size() < source + length || page.size() < offset + length) failBuild("Invalid kernel recipe.");
    page.replace(offset, length, openbios, source, length);
}

std::string recordText(const JsonValue& record, const PageMap& pages, const std::string& openbios) {
    std::string page = pages.at(asString(member(record, "page")));
    for (const JsonValue& restore : asArray(member(record, "restore"))) restoreFromOpenBios(page, restore, openbios);
    if (crc32Hex(page) != asString(member(record, "crc32"))) failBuild("A kernel page differs from the tested release.");
    JsonValue fields = asObject(member(record, "fields"));
    for (auto& [key, value] : fields.members) {
        if (key != "bytes_b64") continue;
        value = JsonValue{};
        value.kind = JsonValue::Kind::String;
        value.text = base64Encode(page);
    }
    return writeJson(fields);
}

std::wstring pathText(const fs::path& path) { return path.native(); }

// The game's kernel cache folder and, below it, the folder the recipe's modules land in.
fs::path kernelModuleFolder(const BuildContext& context, const JsonValue& kernel) {
    return kernelCacheRoot(context.gameFolder) / recipeRelativePath(asString(member(kernel, "cache_dir")));
}

fs::path captureFilePath(const BuildContext& context, const JsonValue& capture) {
    return context.workFolder / L"kernel" / recipeRelativePath(asString(member(capture, "file")));
}

void compileCaptures(BuildContext& context, const std::vector<fs::path>& captureFiles, const fs::path& cacheRoot) {
    const fs::path& kit = context.kitFolder;
    const std::wstring environment = toolchainEnvironment(context, {{L"PSX_MINGW_BIN", pathText(toolchainBinFolder(context))},
                                                                    {L"PYTHONHOME", L""},
                                                                    {L"PYTHONPATH", L""},
                                                                    {L"PYTHONNOUSERSITE", L"1"},
                                                                    {L"PYTHONUTF8", L"1"}});
    uint64_t runs = 0;
    for (const fs::path& captureFile : captureFiles) {
        const ArgumentList arguments{pathText(kit / L"python" / L"python.exe"),
                                     pathText(kit / L"quorrix" / L"tools" / L"compile_overlays.py"),
                                     L"--captures", pathText(captureFile),
                                     L"--game-toml", pathText(context.workFolder / gameConfigName),
                                     L"--recompiler", pathText(kit / L"recompiler" / L"quorrix-game.exe"),
                                     L"--runtime-include", pathText(kit / L"quorrix" / L"runtime" / L"include"),
                                     L"--project-root", pathText(context.workFolder),
                                     L"--out-dir", pathText(cacheRoot),
                                     L"--compiler", L"gcc",
                                     L"--gcc", pathText(toolchainBinFolder(context) / L"gcc.exe"),
                                     L"--flavor", L"2"};
        const std::string output = runTool(context, arguments, environment, "Compiling kernel code", ToolOutput::Keep);
        if (output.find("PSX_SHARD_RESULT") == std::string::npos || output.find("failed=0") == std::string::npos) {
            failBuild("Compiling kernel code reported a failure. See the build log.");
        }
        context.progress.report(runs++, 1, "Compiling start-up kernel code");
    }
}

// The kernel code of an earlier build goes before the game starts, so the
// game never loads old modules beside new ones.
void removeKernelCache(BuildContext& context) {
    const fs::path cacheRoot = kernelCacheRoot(context.gameFolder);
    const TreeRemoval removal = removeTreeWaiting(cacheRoot, context.filePatience());
    if (removal.error) {
        failBuild(fileErrorMessage("Cannot remove " + pathToUtf8(removal.stayed), {removal.stayed}, removal.error));
    }
}

void verifyModules(BuildContext& context, const JsonValue& kernel, const fs::path& moduleFolder) {
    for (const auto& [name, digest] : asObject(member(kernel, "files")).members) {
        verifyFileHash(moduleFolder / recipeRelativePath(name), asString(digest), "Kernel code");
    }
    for (const JsonValue& module : asArray(member(kernel, "modules"))) {
        const std::string& name = asString(module);
        std::error_code error;
        if (!fs::is_regular_file(moduleFolder / recipeRelativePath(name), error)) {
            failBuild("A kernel module was not produced: " + name);
        }
    }
    // The generated C sources are not shipped with the modules.
    std::vector<fs::path> sources;
    for (const fs::directory_entry& entry : fs::directory_iterator(moduleFolder)) {
        if (entry.path().extension() == L".c") sources.push_back(entry.path());
    }
    for (const fs::path& source : sources) {
        if (const DWORD error = removeFileWaiting(source, context.filePatience())) {
            failBuild(fileErrorMessage("Cannot remove " + pathToUtf8(source), {source}, error));
        }
    }
}

}  // namespace

std::string buildCaptureText(const JsonValue& capture, const PageMap& pages, const std::string& openbios) {
    std::string text = "[";
    bool first = true;
    for (const JsonValue& record : asArray(member(capture, "records"))) {
        if (!first) text += ", ";
        text += recordText(record, pages, openbios);
        first = false;
    }
    return text + "]";
}

void collectKernelPages(BuildContext& context) {
    const JsonValue& kernel = member(context.recipe, "kernel");
    context.progress.reportStart("Starting the game once to prepare it");
    kernelModuleFolder(context, kernel);  // a recipe naming a folder outside the cache fails before the game runs
    removeKernelCache(context);
    context.kernelPages = runFirstStart(context, kernel);
}

void writeKernelCaptures(BuildContext& context) {
    const JsonValue& kernel = member(context.recipe, "kernel");
    context.progress.reportStart("Compiling start-up kernel code");
    const std::string openbios = readFileBytes(context.gameFolder / L"bios" / L"openbios.bin");
    fs::create_directories(context.workFolder / L"kernel");
    for (const JsonValue& capture : asArray(member(kernel, "captures"))) {
        const std::string text = buildCaptureText(capture, context.kernelPages, openbios);
        if (sha256Hex(text) != asString(member(capture, "sha256"))) {
            failBuild("A kernel capture differs from the tested release.");
        }
        writeFileAtomic(captureFilePath(context, capture), text, context.filePatience());
    }
}

void runKernelStep(BuildContext& context) {
    const JsonValue& kernel = member(context.recipe, "kernel");
    const fs::path cacheRoot = kernelCacheRoot(context.gameFolder);
    removeKernelCache(context);
    copyFileReplacing(context.kitFolder / L"quorrix" / L"bios" / L"SCPH1001.toml",
                      context.workFolder / L"quorrix" / L"bios" / L"SCPH1001.toml", context.filePatience());
    std::vector<fs::path> captureFiles;
    for (const JsonValue& capture : asArray(member(kernel, "captures"))) {
        captureFiles.push_back(captureFilePath(context, capture));
    }
    compileCaptures(context, captureFiles, cacheRoot);
    verifyModules(context, kernel, kernelModuleFolder(context, kernel));
}

}  // namespace quellmark::builder
