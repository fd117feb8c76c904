// The kit generator: writes a complete installation (disc image and cue
// sheet, game.toml, the kit folder with the stand-in programs, the kernel
// configurations and image, the default key layout and a recipe.json whose
// digests are exactly what the stand-ins produce from a correct build).
// Integration tests, window tests, benchmarks and the demo use it; the
// default options give the demo, the same byte for byte on every run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quellmark::testing {

// Disc images that pass the size and digest checks (the recipe records
// their own size and digest) but fail later on.
enum class DiscFault {
    None,
    Truncated,       // cut short inside the program's extent
    NoFileSystem,    // no primary volume descriptor at block 16
    ProgramMissing,  // the program recorded under another name
    ProgramAltered,  // one byte of the program differs from the recipe's
};

struct KitOptions {
    uint64_t discSize = 0;             // 0: the small demo disc; else pad the image to this many bytes (a whole number of 2352-byte sectors)
    int compileUnits = 4;              // number of generated C files / compile units
    bool prebuilt = false;             // also place game\QuellmarkVantorel.exe, its kernel modules and game\build-stamp.json as a finished build leaves them
    std::filesystem::path builderExe;  // when set, copied to <root>\QuellmarkBuilder.exe
    std::filesystem::path launcherExe; // when set, copied to <root>\QuellmarkLauncher.exe
    std::filesystem::path standins;    // where to copy the stand-in programs from; empty: standinFolder()
    DiscFault discFault = DiscFault::None;
    std::string programIdentifier = "KQTR_041.70;1";  // as recorded on the disc; the recipe names "KQTR_041.70;1"
    int bootTimeoutSeconds = 20;       // the recipe's first-start time limit
    std::vector<std::string> control;  // "<program stem>.<key>=<value>" lines for the stand-ins' control files
};

struct KitInfo {
    std::filesystem::path root;        // the installation folder
    std::filesystem::path discImage;   // root\disc\Quellmark.bin
    uint64_t discSize = 0;
    std::string discSha256;            // lower-case hex
    std::filesystem::path recipePath;  // root\kit\recipe.json
    std::string version;               // the recipe's "version"
    std::string programFile;           // name of the extracted program in work\input
    std::string functionList;          // the exact bytes of work\input\functions.txt
    std::vector<std::string> generatedFiles;  // below work\generated, in recipe order
    std::vector<std::string> objectFiles;     // below work\obj, in unit order
    std::string linkResponse;          // work\link.rsp as the builder must write it for this root
    std::string normalizedExeSha256;
    std::string cacheDir;              // the module folder below game\cache
    std::vector<std::string> captureFiles;    // below work\kernel
    std::vector<std::string> captureTexts;    // their exact contents
    std::vector<std::string> kernelFiles;     // the recipe's "files" keys
    std::vector<std::string> kernelModules;   // the recipe's "modules"
};

KitInfo writeKit(const std::filesystem::path& root, const KitOptions& options = {});
std::filesystem::path standinFolder();  // where the stand-in programs were built

// The file stems of the stand-ins a kit installation runs, each of which traces its runs.
inline constexpr const char* standinStems[] = {"quorrix-game", "gcc", "g++", "python", "QuellmarkVantorel"};

// The folder a stand-in runs from in an installation, by its file stem (one
// of standinStems): where its control file goes and where it writes its traces.
std::filesystem::path programFolder(const std::filesystem::path& root, const std::string& stem);
// Appends "<stem>.<key>=<value>" to the control file beside that program.
void addControl(const std::filesystem::path& root, const std::string& line);

}  // namespace quellmark::testing
