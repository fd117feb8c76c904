#include "tests/support/kit.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "common/files.h"
#include "common/installation_layout.h"
#include "common/sha256.h"
#include "common/text.h"
#include "tests/support/cue_sheet.h"
#include "tests/support/demo_disc.h"
#include "tests/support/expected_build.h"
#include "tests/support/json_build.h"
#include "tests/support/kit_disc.h"
#include "tests/support/kit_files.h"
#include "tests/support/kit_recipe.h"
#include "tests/support/standin_outputs.h"

namespace quellmark::testing {
namespace {

namespace fs = std::filesystem;

// Where each stand-in goes in the installation, by the name it is built under.
const std::vector<std::pair<std::string, std::string>> standinPlaces{
    {"quorrix-game.exe", "kit/recompiler/quorrix-game.exe"},
    {"gcc.exe", "kit/toolchain/bin/gcc.exe"},
    {"g++.exe", "kit/toolchain/bin/g++.exe"},
    {"python.exe", "kit/python/python.exe"},
    {"QuellmarkVantorel.exe", "kit/quorrix/runtime/lib/game_template.exe"},
};

// Goes through utf8ToWide because a path built from a narrow string on Windows is read in the
// system code page, which would garble non-ASCII names.
fs::path below(const fs::path& folder, const std::string& relative) {
    return (folder / fs::path(utf8ToWide(relative))).make_preferred();
}

// Makes missing parent folders first, so callers can write files in any order without preparing
// the tree.
void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    writeFileAtomic(path, bytes);
}

// A path in double quotes with forward slashes, as the response file holds it.
std::string quotedForward(const fs::path& path) {
    std::string text = pathToUtf8(path);
    for (char& c : text) {
        if (c == '\\') c = '/';
    }
    text.insert(text.begin(), '"');
    text.push_back('"');
    return text;
}

// Spells the stamp by hand, joining module names with commas: names a and b give ["a", "b"], and
// no modules give []. The build time is a constant, so repeated runs produce the same bytes.
std::string stampFor(const ExpectedBuild& build) {
    std::string modules;
    for (const auto& module : build.kernelModules) modules += (modules.empty() ? "" : ", ") + jsonQuote(module.first);
    return "{\n  \"version\": " + jsonQuote(recipeVersion) + ",\n  \"exe_normalized_sha256\": " +
           jsonQuote(build.normalizedExeSha256) + ",\n  \"kernel_modules\": [" + modules +
           "],\n  \"built_utc\": \"2024-05-01T12:00:00Z\"\n}\n";
}

// The response file the link step writes: object and kit paths quoted with
// forward slashes, options bare, one per line.
std::string linkResponse(const fs::path& root, const ExpectedBuild& build) {
    std::string text;
    for (const std::string& input : build.linkInputs) {
        // A leading @ marks an object file and is stripped: "@a.o" becomes root/work/obj/a.o,
        // while "lib/a.o" becomes root/kit/lib/a.o.
        const fs::path path = input[0] == '@' ? below(root / "work" / "obj", input.substr(1)) : below(root / "kit", input);
        text += quotedForward(path);
        text += '\n';
    }
    for (const std::string& lib : build.linkLibs) {
        // An entry starting with a dash, such as -lm, is an option and stays unquoted; anything
        // else is a path below the kit.
        text += lib[0] == '-' ? lib : quotedForward(below(root / "kit", lib));
        text += '\n';
    }
    return text;
}

// Every file of the kit folder as written so far, which is the whole kit as
// shipped: the recipe itself comes next, the stand-ins' control files (test
// settings, not part of a kit) last. Paths below the kit with forward slashes.
std::vector<std::pair<std::string, std::string>> shippedKitFiles(const fs::path& kit) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : fs::recursive_directory_iterator(kit)) {
        if (!entry.is_regular_file()) continue;
        std::string relative = pathToUtf8(fs::relative(entry.path(), kit));
        for (char& c : relative) {
            if (c == '\\') c = '/';
        }
        files.emplace_back(std::move(relative), readFileBytes(entry.path()));
    }
    // Directory iteration has no specified order, so without the sort the recipe's file list could
    // differ between runs.
    std::sort(files.begin(), files.end());
    return files;
}

void writeControlFiles(const fs::path& root, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) addControl(root, line);
}

}  // namespace

fs::path standinFolder() { return fs::absolute(fs::path(QUELLMARK_STANDIN_FOLDER)); }

// QuellmarkVantorel maps to the game folder, where the linked program runs, and not to the kit
// folder that holds its template. gcc and g++ share one folder and therefore one control file. An
// unknown stem throws.
fs::path programFolder(const fs::path& root, const std::string& stem) {
    static const std::map<std::string, std::string> folders{{"quorrix-game", "kit/recompiler"},
                                                            {"gcc", "kit/toolchain/bin"},
                                                            {"g++", "kit/toolchain/bin"},
                                                            {"python", "kit/python"},
                                                            {"QuellmarkVantorel", "game"}};
    const auto found = folders.find(stem);
    if (found == folders.end()) throw std::invalid_argument("no stand-in called " + stem);
    return below(root, found->second);
}

// Splits at the first dot: "gcc.key=1" has the stem gcc and lands in kit/toolchain/bin. The line
// is stored whole, stem included, which keeps gcc and g++ entries apart in their shared file. A
// malformed line or an unknown stem throws before anything is written.
void addControl(const fs::path& root, const std::string& line) {
    const size_t dot = line.find('.');
    if (dot == std::string::npos || line.find('=') == std::string::npos) {
        throw std::invalid_argument("control lines read <stem>.<key>=<value>: " + line);
    }
    const fs::path file = programFolder(root, line.substr(0, dot)) / "standin-control.txt";
    // Appending is done by rewriting the file with its old contents in front; a file that does not
    // exist yet counts as empty.
    const std::string before = fs::exists(file) ? readFileBytes(file) : std::string();
    writeFile(file, before + line + "\n");
}

KitInfo writeKit(const fs::path& rootArgument, const KitOptions& options) {
    // Checked before anything touches the disk; zero units are accepted.
    if (options.compileUnits < 0) throw std::invalid_argument("negative number of compile units");
    // The link response embeds full paths below the root, so a relative argument has to be
    // resolved first.
    const fs::path root = fs::absolute(rootArgument);
    const fs::path kit = root / "kit";
    const fs::path standins = options.standins.empty() ? standinFolder() : options.standins;
    fs::create_directories(root);

    KitInfo info;
    info.root = root;
    info.discImage = discImagePath(root);
    info.recipePath = kit / "recipe.json";
    info.version = recipeVersion;
    info.programFile = demoProgramFile;
    info.cacheDir = demoCacheDir;

    // These are the correct program bytes. writeDiscImage applies a fault to its own copy, while
    // the recipe and the expected build below use this string, so an altered disc disagrees with
    // the recipe's program digest.
    const std::string program = demoProgram();
    const WrittenDisc disc = writeDiscImage(info.discImage, program, options);
    info.discSize = disc.size;
    info.discSha256 = disc.sha256;
    writeFile(cueSheetPath(root), cueSheet(pathToUtf8(info.discImage.filename())));

    for (const auto& [name, place] : standinPlaces) {
        fs::create_directories(below(root, place).parent_path());
        fs::copy_file(standins / name, below(root, place), fs::copy_options::overwrite_existing);
    }
    BuildInputs inputs;
    inputs.program = program;
    inputs.programFile = demoProgramFile;
    inputs.extraSeeds = demoExtraSeeds();
    inputs.biosConfig = openBiosToml();
    inputs.openbios = openbiosImage();
    // Read back from the kit, so the copy loop above must have run. This way the expected build
    // uses the template actually installed, even when options.standins names another folder.
    inputs.gameTemplate = readFileBytes(below(kit, "quorrix/runtime/lib/game_template.exe"));
    inputs.kitFiles = runtimeFiles();
    inputs.compileUnits = options.compileUnits;

    writeFile(gameConfigPath(root), gameToml(options.compileUnits));
    writeFile(below(kit, extraSeedsPath), inputs.extraSeeds);
    writeFile(kit / "quorrix" / "bios" / "OpenBIOS.toml", inputs.biosConfig);
    writeFile(kit / "quorrix" / "bios" / "SCPH1001.toml", scph1001Toml());
    writeFile(kit / "quorrix" / "tools" / "compile_overlays.py", compileOverlaysScript());
    for (const auto& [path, bytes] : inputs.kitFiles) writeFile(below(kit, path), bytes);
    writeFile(kit / "defaults" / "keybinds.ini", defaultKeyLayout());
    writeFile(root / "game" / "bios" / "openbios.bin", inputs.openbios);

    // Everything the recipe and KitInfo say about build results comes from this one value, so the
    // two cannot disagree.
    const ExpectedBuild build = expectBuild(inputs);
    // Size and digest describe the image as written, faults included, but the identifier is the
    // demo's own and not options.programIdentifier. A disc recorded under another identifier
    // therefore passes the image check and differs from the recipe only afterwards.
    const RecipeDisc recipeDisc{disc.size, disc.sha256, demoProgramIdentifier, sha256Hex(program), demoProgramFile};
    // The kit folder is scanned while the arguments are evaluated, before this call writes
    // recipe.json. A new kit file must be written above this point, or the recipe will have no
    // digest for it.
    writeFile(info.recipePath, prettyJson(kitRecipe(recipeDisc, build, options.bootTimeoutSeconds, demoCacheDir,
                                                    shippedKitFiles(kit))));

    info.functionList = build.functionList;
    for (const auto& generated : build.generated) info.generatedFiles.push_back(generated.first);
    for (const CompileUnit& unit : build.units) info.objectFiles.push_back(unit.object);
    info.linkResponse = linkResponse(root, build);
    info.normalizedExeSha256 = build.normalizedExeSha256;
    // File names and texts are pushed in pairs, so the same index in both lists refers to one
    // capture.
    for (const KernelCapture& capture : build.captures) {
        info.captureFiles.push_back(capture.file);
        info.captureTexts.push_back(capture.text);
    }
    for (const auto& file : build.kernelFiles) info.kernelFiles.push_back(file.first);
    for (const auto& module : build.kernelModules) info.kernelModules.push_back(module.first);

    if (options.prebuilt) {
        // Made from the same template bytes and link manifest as the expected build. The kernel
        // files and modules below go into the cache folder that the recipe names, and the stamp
        // repeats the recipe's version and normalized digest.
        writeFile(gameExecutablePath(gameFolderOf(root)), linkedExecutable(inputs.gameTemplate, build.linkManifest, 0, 0));
        const fs::path modules = root / "game" / "cache" / fs::path(utf8ToWide(demoCacheDir));
        for (const auto& [name, bytes] : build.kernelFiles) writeFile(modules / name, bytes);
        for (const auto& [name, bytes] : build.kernelModules) writeFile(modules / name, bytes);
        writeFile(root / "game" / "build-stamp.json", stampFor(build));
    }
    // An empty path skips the copy. Both executables go in the root, outside the kit folder, so
    // they do not belong in the recipe's file list.
    if (!options.builderExe.empty()) {
        fs::copy_file(options.builderExe, root / "QuellmarkBuilder.exe", fs::copy_options::overwrite_existing);
    }
    if (!options.launcherExe.empty()) {
        fs::copy_file(options.launcherExe, root / "QuellmarkLauncher.exe", fs::copy_options::overwrite_existing);
    }
    writeControlFiles(root, options.control);
    return info;
}

}  // namespace quellmark::testing
