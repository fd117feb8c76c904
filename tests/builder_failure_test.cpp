// Every way a build can fail that a user can meet: bad options, a broken
// recipe, a wrong disc image, each tool failing in each way, the game's
// first start going wrong, and the kernel step's checks. Each ends with the
// exact message as the one "ERROR" line, exit code 1, no build stamp and no
// process left behind.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iterator>
#include <ostream>

#include "common/files.h"
#include "common/held_files.h"
#include "common/json.h"
#include "common/sha256.h"
#include "common/text.h"
#include "common/win_handle.h"
#include "tests/builder_run.h"
#include "tests/support/json_build.h"
#include "tests/support/test_folder.h"

namespace quellmark::testing {
namespace {

namespace fs = std::filesystem;

struct FailureCase {
    std::string name{};
    std::function<std::string(const KitInfo&)> message{};
    std::vector<std::string> control{};            // stand-in control lines
    std::function<void(const KitInfo&)> prepare{};  // changes to the written installation
    std::vector<std::wstring> arguments{};          // for the builder, after --root and --log
    std::function<void(KitOptions&)> options{};
    bool failsBeforeCleanStart = false;  // the old stamp is still there
    bool gameNeverStarts = false;        // refused before the game is started (its command is never logged)
    std::function<void(const KitInfo&)> cleanup{};  // what the test folder's removal cannot undo
};

void PrintTo(const FailureCase& failure, std::ostream* out) { *out << failure.name; }

std::function<std::string(const KitInfo&)> text(const std::string& message) {
    return [message](const KitInfo&) { return message; };
}

// Changes one member of the recipe, found by a path of keys and indexes.
std::function<void(const KitInfo&)> editRecipe(const std::function<void(JsonValue&)>& edit) {
    return [edit](const KitInfo& kit) {
        JsonValue recipe = parseJsonDocument(readFileBytes(kit.recipePath));
        edit(recipe);
        writeFileAtomic(kit.recipePath, prettyJson(recipe));
    };
}

JsonValue& record(JsonValue& recipe, size_t capture, size_t index) {
    return memberOf(memberOf(memberOf(recipe, "kernel"), "captures").items[capture], "records").items[index];
}

std::string under(const KitInfo& kit, const fs::path& relative) { return pathToUtf8(kit.root / relative); }

// A file that stays where the build removes a folder: read-only, which no
// wait changes. The message names that file and keeps the system's text.
FailureCase entryThatStays(const std::string& name, const fs::path& relative, bool gameNeverStarts) {
    return {.name = name,
            .message =
                [relative](const KitInfo& kit) {
                    return fileErrorMessage("Cannot remove " + under(kit, relative), {kit.root / relative},
                                            ERROR_ACCESS_DENIED);
                },
            .prepare =
                [relative](const KitInfo& kit) {
                    fs::remove_all(kit.root / relative);  // an earlier build's folder, where the file goes
                    writeFileAtomic(kit.root / relative, "kept");
                    SetFileAttributesW((kit.root / relative).c_str(), FILE_ATTRIBUTE_READONLY);
                },
            .gameNeverStarts = gameNeverStarts,
            .cleanup = [relative](const KitInfo& kit) {
                SetFileAttributesW((kit.root / relative).c_str(), FILE_ATTRIBUTE_NORMAL);
            }};
}

// Cuts the disc image to its first bytes, with a recipe that still takes
// the cut image as the supported one, so that only the reading finds it short.
void cutDisc(const KitInfo& kit, uint64_t bytes) {
    const std::string image = readFileBytes(kit.discImage).substr(0, bytes);
    writeFileAtomic(kit.discImage, image);
    editRecipe([&](JsonValue& recipe) {
        memberOf(memberOf(recipe, "disc"), "size") = jsonInteger(static_cast<int64_t>(image.size()));
        memberOf(memberOf(recipe, "disc"), "sha256") = jsonText(sha256Hex(image));
    })(kit);
}

void flipByte(const fs::path& file, uint64_t offset) {
    std::string bytes = readFileBytes(file);
    bytes[offset] ^= 0x01;
    writeFileAtomic(file, bytes);
}

std::vector<FailureCase> failureCases() {
    return {
        // Options and recipe.
        {.name = "UnknownOption", .message = text("Unknown option --verbose"), .arguments = {L"--verbose"},
         .failsBeforeCleanStart = true},
        {.name = "MissingValue", .message = text("Missing value for --disc"), .arguments = {L"--disc"},
         .failsBeforeCleanStart = true},
        {.name = "JobsNotANumber", .message = text("stoi"), .arguments = {L"--jobs", L"abc"}, .failsBeforeCleanStart = true},
        {.name = "JobsOutOfRange", .message = text("stoi"), .arguments = {L"--jobs", L"99999999999"},
         .failsBeforeCleanStart = true},
        {.name = "RecipeMissing",
         .message = [](const KitInfo& kit) { return "Cannot read " + under(kit, "kit\\recipe.json"); },
         .prepare = [](const KitInfo& kit) { fs::remove(kit.recipePath); },
         .failsBeforeCleanStart = true},
        {.name = "RecipeNotJson", .message = text("Trailing data in JSON"),
         .prepare = [](const KitInfo& kit) { writeFileAtomic(kit.recipePath, readFileBytes(kit.recipePath) + "}"); },
         .failsBeforeCleanStart = true},
        {.name = "RecipeWithoutVersion", .message = text("Missing field: version"),
         .prepare = editRecipe([](JsonValue& recipe) { removeMember(recipe, "version"); }),
         .failsBeforeCleanStart = true},
        {.name = "RecipeWithoutDisc", .message = text("Missing field: disc"),
         .prepare = editRecipe([](JsonValue& recipe) { removeMember(recipe, "disc"); })},
        {.name = "RecipeWithoutGenerated", .message = text("Missing field: generated"),
         .prepare = editRecipe([](JsonValue& recipe) { removeMember(memberOf(recipe, "recompile"), "generated"); })},
        {.name = "RecipeNestedTooDeeply", .message = text("JSON nested too deeply"),
         .prepare = [](const KitInfo& kit) { writeFileAtomic(kit.recipePath, std::string(200000, '[')); },
         .failsBeforeCleanStart = true},
        // A member of the wrong kind is never read as empty, which would skip its checks.
        {.name = "GeneratedNotAnObject", .message = text("Expected an object"),
         .prepare = editRecipe([](JsonValue& recipe) { memberOf(memberOf(recipe, "recompile"), "generated") = jsonArray({}); })},
        {.name = "UnitsNotAnArray", .message = text("Expected an array"),
         .prepare = editRecipe([](JsonValue& recipe) { memberOf(memberOf(recipe, "compile"), "units") = jsonObject({}); })},
        {.name = "KernelFilesNotAnObject", .message = text("Expected an object"),
         .prepare = editRecipe([](JsonValue& recipe) { memberOf(memberOf(recipe, "kernel"), "files") = jsonText(""); })},
        // Names that would leave the build's folders.
        {.name = "ObjectOutsideItsFolder", .message = text("Invalid path in recipe: ..\\..\\game\\x.o"),
         .prepare = editRecipe([](JsonValue& recipe) {
             memberOf(memberOf(memberOf(recipe, "compile"), "units").items[2], "object") = jsonText("..\\..\\game\\x.o");
         })},
        {.name = "CaptureFileAbsolute", .message = text("Invalid path in recipe: C:\\windows\\x.json"),
         .prepare = editRecipe([](JsonValue& recipe) {
             memberOf(memberOf(memberOf(recipe, "kernel"), "captures").items[1], "file") = jsonText("C:\\windows\\x.json");
         })},
        {.name = "ExtraSeedsOutsideTheKit", .message = text("Invalid path in recipe: ..\\game.toml"),
         .prepare = editRecipe(
             [](JsonValue& recipe) { memberOf(memberOf(recipe, "seeds"), "extra") = jsonText("..\\game.toml"); })},
        // Broken in two places: the first member read is the first one the build needs.
        {.name = "UnitWithoutProfileAndSource", .message = text("Missing field: profile"),
         .prepare = editRecipe([](JsonValue& recipe) {
             JsonValue& unit = memberOf(memberOf(recipe, "compile"), "units").items[0];
             removeMember(unit, "profile");
             removeMember(unit, "source");
         })},
        {.name = "ModuleNotAString", .message = text("Expected a string"),
         .prepare = editRecipe(
             [](JsonValue& recipe) { memberOf(memberOf(recipe, "kernel"), "modules").items[1] = jsonInteger(7); })},

        // The disc image.
        {.name = "DiscMissing", .message = text("The disc image is missing. Run Setup again and select your disc image."),
         .prepare = [](const KitInfo& kit) { fs::remove(kit.discImage); }},
        {.name = "DiscOneByteLonger",
         .message = text("The disc image is not the supported Quellmark USA (KQTR-04170) raw dump."),
         .prepare = [](const KitInfo& kit) { writeFileAtomic(kit.discImage, readFileBytes(kit.discImage) + "x"); }},
        {.name = "DiscChanged", .message = text("The disc image does not match the supported Quellmark USA release."),
         .prepare = [](const KitInfo& kit) { flipByte(kit.discImage, 1000000); }},
        {.name = "DiscTruncated", .message = text("The disc image is truncated."),
         .options = [](KitOptions& options) { options.discFault = DiscFault::Truncated; }},
        {.name = "DiscCutInItsRootDirectoryAndRecipeWithoutProgramName",
         .message = text("The disc image is truncated."),
         .prepare =
             [](const KitInfo& kit) {
                 cutDisc(kit, 17 * 2352 + 100);  // the volume descriptor whole, its root directory not
                 editRecipe([](JsonValue& recipe) { removeMember(memberOf(recipe, "exe"), "iso_name"); })(kit);
             }},
        {.name = "DiscWithoutFileSystem", .message = text("The disc image has no readable file system."),
         .options = [](KitOptions& options) { options.discFault = DiscFault::NoFileSystem; }},
        {.name = "ProgramNotOnDisc", .message = text("The game program was not found on this disc image."),
         .options = [](KitOptions& options) { options.discFault = DiscFault::ProgramMissing; }},
        {.name = "ProgramAltered",
         .message = text("The game program on this disc is not the supported KQTR-04170 revision."),
         .options = [](KitOptions& options) { options.discFault = DiscFault::ProgramAltered; }},
        {.name = "ExtraSeedsChanged", .message = text("The function list differs from the tested release."),
         .prepare =
             [](const KitInfo& kit) {
                 const fs::path seeds = kit.root / "kit" / "quorrix" / "seeds" / "extra_functions.txt";
                 writeFileAtomic(seeds, readFileBytes(seeds) + "0x80019000\r\n");
             }},

        // The recompiler.
        {.name = "RecompilerFails", .message = text("The recompiler failed (exit 1). See the build log."),
         .control = {"quorrix-game.exit_code=1"}},
        {.name = "RecompilerCrashes", .message = text("The recompiler failed (exit 3221225477). See the build log."),
         .control = {"quorrix-game.crash=1", "quorrix-game.linger=1"}},
        {.name = "RecompilerMissing",
         .message =
             [](const KitInfo& kit) {
                 return "Cannot start " + under(kit, "kit\\recompiler\\quorrix-game.exe") + " (error 2)";
             },
         .prepare = [](const KitInfo& kit) { fs::remove(kit.root / "kit" / "recompiler" / "quorrix-game.exe"); }},
        {.name = "TranslationMissing", .message = text("Translated code is missing: quellmark_01.c"),
         .control = {"quorrix-game.skip_file=quellmark_01.c"}},
        {.name = "TranslationDiffers",
         .message = text("Translated code does not match the tested release (quellmark_02.c)."),
         .control = {"quorrix-game.alter_file=quellmark_02.c"}},

        // The compilers; the others are still busy when one fails.
        {.name = "CompilerFails", .message = text("Compiling quellmark_02.c failed. See the build log."),
         .control = {"gcc.exit_code=1", "gcc.fault_when=quellmark_02.c", "gcc.hang_unless=quellmark_02.c",
                     "gcc.linger=1"},
         .arguments = {L"--jobs", L"4"}},
        {.name = "CompilerCrashes", .message = text("Compiling quellmark_00.c failed. See the build log."),
         .control = {"gcc.crash=1", "gcc.fault_when=quellmark_00.c"}},
        {.name = "ObjectMissing", .message = text("Compiled code is missing: quellmark_01.o"),
         .control = {"gcc.skip_output=1", "gcc.fault_when=quellmark_01.c"}},
        {.name = "ObjectDiffers", .message = text("Compiled code does not match the tested release (quellmark_03.o)."),
         .control = {"gcc.wrong_output=1", "gcc.fault_when=quellmark_03.c"}},

        // The linker.
        {.name = "LinkerFails", .message = text("Linking failed (exit 1). See the build log."),
         .control = {"g++.exit_code=1", "g++.linger=1"}},
        {.name = "LinkerCrashes", .message = text("Linking failed (exit 3221225477). See the build log."),
         .control = {"g++.crash=1"}},
        // The linker ended well, and yet its program is not there: on a
        // player's PC, what an antivirus's quarantine does.
        {.name = "LinkedGameMissing",
         .message =
             [](const KitInfo& kit) {
                 return under(kit, "work\\QuellmarkVantorel.exe") +
                        " was removed: antivirus or other security software on this PC probably took it (a program "
                        "built on this PC is new to it). Allow the Quellmark Vantorel installation folder in that "
                        "software, then build the game again.";
             },
         .control = {"g++.skip_output=1"}},
        {.name = "LinkedGameNoExecutable",
         .message = [](const KitInfo& kit) { return "Not an executable: " + under(kit, "work\\QuellmarkVantorel.exe"); },
         .control = {"g++.short_output=1"}},
        {.name = "LinkedGameDiffers", .message = text("The linked game differs from the tested release."),
         .control = {"g++.wrong_output=1"}},
        // No wait makes a folder in the program's place go away.
        {.name = "FolderInTheGamesPlace",
         .message =
             [](const KitInfo& kit) {
                 return "Cannot place the game in the installation folder: " +
                        under(kit, "game\\QuellmarkVantorel.exe") +
                        " is a folder. Move or delete that folder, then build the game again.";
             },
         .prepare =
             [](const KitInfo& kit) {
                 fs::remove(kit.root / "game" / "QuellmarkVantorel.exe");
                 writeFileAtomic(kit.root / "game" / "QuellmarkVantorel.exe" / "notes.txt", "a folder");
             },
         .gameNeverStarts = true},

        // The first start.
        {.name = "GameStopsEarly",
         .message = text("The game stopped during its first start (exit 0). See the build log."),
         .control = {"QuellmarkVantorel.start_delay_ms=5000", "QuellmarkVantorel.exit_after_ms=300",
                     "QuellmarkVantorel.linger=1"}},
        {.name = "GameCrashesEarly",
         .message = text("The game stopped during its first start (exit 3221225477). See the build log."),
         .control = {"QuellmarkVantorel.exit_after_ms=100", "QuellmarkVantorel.exit_code=3221225477"}},
        {.name = "GameTooSlow",
         .message = text("The game did not reach its expected start-up state in time. See the build log."),
         .control = {"QuellmarkVantorel.skip_pages=2"},
         .options = [](KitOptions& options) { options.bootTimeoutSeconds = 1; }},

        entryThatStays("RunFolderEntryThatStays", "work\\kernel-run\\saves\\card1.mcd", true),
        entryThatStays("KernelCacheEntryThatStays", "game\\cache\\stale.bin", true),
        // A read-only file where the folder itself goes: removed as a file,
        // which fails with Windows' error in Windows' words.
        entryThatStays("RunFolderIsAReadOnlyFile", "work\\kernel-run", true),
        entryThatStays("KernelCacheIsAReadOnlyFile", "game\\cache", true),

        {.name = "BootTimeoutZero", .message = text("Invalid kernel recipe."),
         .options = [](KitOptions& options) { options.bootTimeoutSeconds = 0; }, .gameNeverStarts = true},

        // The kernel step.
        {.name = "KernelPageDiffers", .message = text("A kernel page differs from the tested release."),
         // A byte the first restore of page 0 copies from the BIOS image.
         .prepare = [](const KitInfo& kit) { flipByte(kit.root / "game" / "bios" / "openbios.bin", 0x20100); }},
        {.name = "KernelPageNotCollected", .message = text("map::at"),
         .prepare = editRecipe([](JsonValue& recipe) { memberOf(record(recipe, 1, 0), "page") = jsonText("DEADBEEF"); })},
        {.name = "RestoreOutsideThePage", .message = text("Invalid kernel recipe."),
         .prepare = editRecipe([](JsonValue& recipe) {
             memberOf(memberOf(record(recipe, 0, 1), "restore").items[0], "length") = jsonInteger(5000);
         })},
        {.name = "RestoreOutsideTheImage", .message = text("Invalid kernel recipe."),
         .prepare = editRecipe([](JsonValue& recipe) {
             memberOf(memberOf(record(recipe, 0, 0), "restore").items[1], "openbios_offset") = jsonInteger(524280);
         })},
        {.name = "KernelCaptureDiffers", .message = text("A kernel capture differs from the tested release."),
         .prepare = editRecipe([](JsonValue& recipe) {
             memberOf(record(recipe, 1, 1), "fields").members.push_back({"extra", jsonText("x")});
         })},
        {.name = "OverlayCompilerFails", .message = text("Compiling kernel code failed (exit 2). See the build log."),
         .control = {"python.exit_code=2", "python.linger=1"}},
        {.name = "OverlayCompilerCrashes",
         .message = text("Compiling kernel code failed (exit 3221225477). See the build log."),
         .control = {"python.crash=1"}},
        {.name = "OverlayCompilerReportsFailure",
         .message = text("Compiling kernel code reported a failure. See the build log."),
         .control = {"python.print_failed=1"}},
        {.name = "OverlayCompilerReportsNothing",
         .message = text("Compiling kernel code reported a failure. See the build log."),
         .control = {"python.no_result=1"}},
        {.name = "KernelFileMissing", .message = text("Kernel code is missing: kernel_02.o"),
         .control = {"python.skip_file=kernel_02.o"}},
        {.name = "KernelFileDiffers", .message = text("Kernel code does not match the tested release (kernel_01.o)."),
         .control = {"python.alter_file=kernel_01.o"}},
        {.name = "KernelModuleMissing", .message = text("A kernel module was not produced: kernel_03.dll"),
         .control = {"python.skip_file=kernel_03.dll"}},
    };
}

class BuilderFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(BuilderFailureTest, EndsWithItsMessageAndLeavesNothingRunning) {
    const FailureCase& failure = GetParam();
    TestFolder folder;
    KitOptions options;
    options.prebuilt = true;
    options.control = failure.control;
    options.control.push_back("QuellmarkVantorel.capture_delay_ms=50");
    if (failure.options) failure.options(options);
    const KitInfo kit = writeKit(folder / "Quellmark", options);
    if (failure.prepare) failure.prepare(kit);
    const fs::path stamp = kit.root / "game" / "build-stamp.json";
    const std::string oldStamp = readFileBytes(stamp);

    const BuildRun run = runBuilderOn(kit, failure.arguments);
    EXPECT_FALSE(run.process.timedOut);
    EXPECT_EQ(run.process.exitCode, 1u);
    EXPECT_TRUE(run.everyLineEndsInCrLf) << run.process.output;
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back(), "ERROR " + failure.message(kit));
    for (size_t i = 0; i + 1 < run.lines.size(); ++i) {
        EXPECT_EQ(run.lines[i].rfind("PROGRESS ", 0), 0u) << run.lines[i];
    }
    if (failure.failsBeforeCleanStart) {
        EXPECT_EQ(readFileBytes(stamp), oldStamp);
    } else {
        EXPECT_FALSE(fs::exists(stamp));
        const std::string log = readFileBytes(kit.root / "build.log");
        EXPECT_TRUE(log.size() > 2 && log.compare(log.size() - run.lines.back().size() - 2, std::string::npos,
                                                  run.lines.back() + "\r\n") == 0)
            << log.substr(log.size() > 300 ? log.size() - 300 : 0);
    }
    if (failure.gameNeverStarts) {
        EXPECT_EQ(readFileBytes(kit.root / "build.log").find("--headless"), std::string::npos);
    }
    EXPECT_EQ(processesLeft(kit.root), std::vector<uint32_t>{});
    // A wait on a file is logged; what no wait changes is not waited for.
    if (fs::exists(kit.root / "build.log")) {
        EXPECT_EQ(readFileBytes(kit.root / "build.log").find(" ms for "), std::string::npos);
    }
    if (failure.cleanup) failure.cleanup(kit);
}

INSTANTIATE_TEST_SUITE_P(Builds, BuilderFailureTest, ::testing::ValuesIn(failureCases()),
                         [](const ::testing::TestParamInfo<FailureCase>& param) { return param.param.name; });

// An absolute module folder would have the kernel step clean *.c files out
// of any folder; the name is refused before anything is deleted. The game's
// configuration names the same folder, so without the check the build would
// go through and empty it.
TEST(BuilderRecipePathTest, AbsoluteCacheFolderIsRefusedAndKeepsItsFiles) {
    TestFolder folder;
    KitOptions options;
    options.prebuilt = true;
    const KitInfo kit = writeKit(folder / "Quellmark", options);
    const fs::path elsewhere = folder / "sources";
    writeFileAtomic(elsewhere / "main.c", "int main(void) { return 0; }\n");
    const std::string cacheDir = pathToUtf8(elsewhere);
    editRecipe([&](JsonValue& recipe) { memberOf(memberOf(recipe, "kernel"), "cache_dir") = jsonText(cacheDir); })(kit);
    const fs::path gameToml = kit.root / "game.toml";
    std::string toml = readFileBytes(gameToml);
    const std::string line = "cache_dir = \"" + kit.cacheDir + "\"";
    ASSERT_NE(toml.find(line), std::string::npos);
    toml.replace(toml.find(line), line.size(), "cache_dir = \"" + cacheDir + "\"");
    writeFileAtomic(gameToml, toml);

    const BuildRun run = runBuilderOn(kit);
    EXPECT_EQ(run.process.exitCode, 1u);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back(), "ERROR Invalid path in recipe: " + cacheDir);
    EXPECT_EQ(readFileBytes(elsewhere / "main.c"), "int main(void) { return 0; }\n");
    EXPECT_FALSE(fs::exists(kit.root / "game" / "build-stamp.json"));
    EXPECT_EQ(processesLeft(kit.root), std::vector<uint32_t>{});
}

// A stamp that cannot be removed would vouch for a game the build may
// replace before it fails; the build does not start.
TEST(BuilderStampTest, StampThatCannotBeRemovedStopsTheBuild) {
    const std::function<UniqueHandle(const fs::path&)> holds[] = {
        [](const fs::path& stamp) {
            SetFileAttributesW(stamp.c_str(), FILE_ATTRIBUTE_READONLY);
            return UniqueHandle();
        },
        [](const fs::path& stamp) {
            return UniqueHandle(CreateFileW(stamp.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, 0, nullptr));
        },
    };
    for (size_t i = 0; i < std::size(holds); ++i) {
        TestFolder folder;
        KitOptions options;
        options.prebuilt = true;
        const KitInfo kit = writeKit(folder / "Quellmark", options);
        const fs::path stamp = kit.root / "game" / "build-stamp.json";
        // Held open by another program, it is waited for, then named as held.
        const std::string message =
            "Cannot remove " + pathToUtf8(stamp) +
            (i == 0 ? ""
                    : ": " + pathToUtf8(stamp) +
                          " is held by another program. A virus scan, the search indexer or a sync or backup program "
                          "may still be reading it: wait until it is done, then try again.");
        const std::string oldStamp = readFileBytes(stamp);
        const std::string oldGame = readFileBytes(kit.root / "game" / "QuellmarkVantorel.exe");
        {
            const UniqueHandle held = holds[i](stamp);
            const BuildRun run = runBuilderOn(kit);
            EXPECT_EQ(run.process.exitCode, 1u) << i;
            EXPECT_EQ(run.lines, (std::vector<std::string>{"ERROR " + message})) << i;
        }
        SetFileAttributesW(stamp.c_str(), FILE_ATTRIBUTE_NORMAL);
        EXPECT_EQ(readFileBytes(stamp), oldStamp) << i;
        EXPECT_EQ(readFileBytes(kit.root / "game" / "QuellmarkVantorel.exe"), oldGame) << i;
        const std::string log = readFileBytes(kit.root / "build.log");
        EXPECT_TRUE(log.ends_with("ERROR " + message + "\r\n")) << log;
    }
}

// A game that prints all the time is still looked at once per quarter
// second: its output is taken while the builder waits, without making the
// passes (each a progress line, a log line and a read of the captures) come
// faster. Nothing it printed is lost.
TEST(BuilderFirstStartTest, AGameThatPrintsAllTheTimeGetsOnePassPerQuarterSecond) {
    TestFolder folder;
    KitOptions options;
    options.prebuilt = true;
    options.bootTimeoutSeconds = 2;
    options.control = {"QuellmarkVantorel.print_every_ms=1", "QuellmarkVantorel.skip_pages=2",
                       "QuellmarkVantorel.capture_delay_ms=50"};
    const KitInfo kit = writeKit(folder / "Quellmark", options);

    const auto started = std::chrono::steady_clock::now();
    const BuildRun run = runBuilderOn(kit);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back(), "ERROR The game did not reach its expected start-up state in time. See the build log.");
    const auto passes = static_cast<double>(std::count_if(
        run.lines.begin(), run.lines.end(),
        [](const std::string& line) { return line.ends_with(" Starting the game once to prepare it"); }));
    // The first start lasts at least 3 s (the limit is passed at 3 whole seconds)
    // and at most the whole run.
    EXPECT_GE(passes, 3.0);
    EXPECT_LE(passes, seconds * 4 + 2) << seconds << " s";

    const std::string log = readFileBytes(kit.root / "build.log");
    uint64_t ticks = 0;
    for (size_t at = log.find("QuellmarkVantorel: tick "); at != std::string::npos;
         at = log.find("QuellmarkVantorel: tick ", at + 1)) {
        const std::string number = log.substr(at + 24, log.find('\r', at) - at - 24);
        ASSERT_EQ(number, std::to_string(ticks + 1));
        ++ticks;
    }
    EXPECT_GT(ticks, 100u);
    EXPECT_EQ(processesLeft(kit.root), std::vector<uint32_t>{});
}

// A wrong size is found before any hashing.
TEST(BuilderDiscSizeTest, WrongSizeStopsBeforeHashing) {
    TestFolder folder;
    const KitInfo kit = writeKit(folder / "Quellmark");
    writeFileAtomic(kit.discImage, readFileBytes(kit.discImage).substr(0, kit.discSize - 2352));
    const BuildRun run = runBuilderOn(kit);
    EXPECT_EQ(run.lines, (std::vector<std::string>{
                             "PROGRESS 0 Preparing",
                             "ERROR The disc image is not the supported Quellmark USA (KQTR-04170) raw dump."}));
    // Options are checked before anything is opened: the one line is the error.
    EXPECT_EQ(runBuilderOn(kit, {L"--disc"}).process.output, "ERROR Missing value for --disc\r\n");
}

}  // namespace
}  // namespace quellmark::testing
