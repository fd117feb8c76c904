/*
 * Checks the kits that writeKit produces: their layout, their recipe, their deliberately faulty
 * discs and their prebuilt form. Each test writes a kit into a folder of its own, reads the files
 * back and compares them with the returned KitInfo or with values computed afresh from the disc
 * image. The disc tests share one path: programOnDisc finds the program through the root
 * directory, and at() fetches the recipe value it is held against.
 */
#include "tests/support/kit.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "common/child_process.h"
#include "common/files.h"
#include "common/json.h"
#include "common/sha256.h"
#include "common/text.h"
#include "quellmark_version.h"
#include "tests/support/crc32.h"
#include "tests/support/demo_disc.h"
#include "tests/support/disc_reader.h"
#include "tests/support/function_list.h"
#include "tests/support/pe_image.h"
#include "tests/support/process_run.h"
#include "tests/support/test_folder.h"
#include "tests/support/traces.h"

namespace quellmark::testing {
namespace {

namespace fs = std::filesystem;

// Maps each regular file's path relative to root to its full contents. Leaving root out of the key
// lets two kits in different folders be compared directly. Folders have no entry, so an empty one
// is not noticed.
std::map<std::string, std::string> filesBelow(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) files[pathToUtf8(fs::relative(entry.path(), root))] = readFileBytes(entry.path());
    }
    return files;
}

// Follows a slash-separated path through nested objects: "disc/size" takes member "disc", then
// member "size". The result points into value, so the parsed document must outlive it.
const JsonValue& at(const JsonValue& value, const std::string& path) {
    const JsonValue* current = &value;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        current = &member(*current, path.substr(start, end - start));
        start = end + 1;
    }
    return *current;
}

// Returns the program's bytes, or a text in parentheses that tells which stage failed: directory,
// extent or name. The fault test compares these texts, so they must match its table exactly.
std::string programOnDisc(const std::string& image, const std::string& identifier) {
    const auto records = readRootDirectory(image);
    if (!records) return "(no file system)";
    for (const DiscRecord& record : *records) {
        if (record.identifier == identifier) return readExtent(image, record.block, record.size).value_or("(truncated)");
    }
    return "(not found)";
}

TEST(KitTest, DemoIsTheSameByteForByteAndHasTheWholeLayout) {
    TestFolder first, second;
    const KitInfo demo = writeKit(first / "Quellmark");
    const KitInfo again = writeKit(second / "Quellmark");
    // 2048 raw blocks of 2352 bytes make 4,816,896 bytes.
    EXPECT_EQ(demo.discSize, 2048u * 2352);
    EXPECT_EQ(demo.discSha256, sha256File(demo.discImage, {}));
    EXPECT_EQ(demo.discSha256, again.discSha256);
    const auto files = filesBelow(demo.root);
    // Compared inside EXPECT_TRUE so that a failure does not print the contents of every file. The
    // two kits have different roots, so a root path written into any file would also show up here.
    EXPECT_TRUE(files == filesBelow(again.root));
    // The names use backslashes because the keys from filesBelow are native Windows paths.
    for (const char* required :
         {"game.toml", "disc\\Quellmark.bin", "disc\\Quellmark.cue", "kit\\recipe.json", "kit\\recompiler\\quorrix-game.exe",
          "kit\\toolchain\\bin\\gcc.exe", "kit\\toolchain\\bin\\g++.exe", "kit\\python\\python.exe",
          "kit\\quorrix\\tools\\compile_overlays.py", "kit\\quorrix\\bios\\OpenBIOS.toml",
          "kit\\quorrix\\bios\\SCPH1001.toml", "kit\\quorrix\\runtime\\include\\psx\\runtime.h",
          "kit\\defaults\\keybinds.ini", "game\\bios\\openbios.bin", "kit\\quorrix\\seeds\\extra_functions.txt",
          "kit\\quorrix\\runtime\\lib\\game_template.exe"}) {
        EXPECT_EQ(files.count(required), 1u) << required;
    }
    EXPECT_FALSE(fs::exists(demo.root / "game" / "build-stamp.json"));
    ::testing::Test::RecordProperty("demo_disc_size", std::to_string(demo.discSize));
    ::testing::Test::RecordProperty("demo_disc_sha256", demo.discSha256);
    std::printf("demo disc: %llu bytes, sha256 %s\n", static_cast<unsigned long long>(demo.discSize),
                demo.discSha256.c_str());
}

TEST(KitTest, RecipeDescribesTheDiscAndTheFunctionList) {
    TestFolder folder;
    const KitInfo kit = writeKit(folder / "q");
    const JsonValue recipe = parseJsonDocument(readFileBytes(kit.recipePath));
    const std::string image = readFileBytes(kit.discImage);
    EXPECT_EQ(asString(at(recipe, "version")), releaseVersion);
    EXPECT_EQ(static_cast<uint64_t>(asInteger(at(recipe, "disc/size"))), image.size());
    EXPECT_EQ(asString(at(recipe, "disc/sha256")), sha256Hex(image));
    const std::string program = programOnDisc(image, asString(at(recipe, "exe/iso_name")));
    EXPECT_EQ(sha256Hex(program), asString(at(recipe, "exe/sha256")));
    const std::string extra = readFileBytes(kit.root / "kit" / utf8ToWide(asString(at(recipe, "seeds/extra"))));
    // The list is computed again from the program on the disc and the extra seeds, so that the
    // kit's own list and the recipe's digest are both held against an independent result.
    const std::string list = expectedFunctionList(program, asString(at(recipe, "exe/file")), extra);
    EXPECT_EQ(list, kit.functionList);
    EXPECT_EQ(sha256Hex(list), asString(at(recipe, "seeds/sha256")));
    // Every kind of call the scan must handle is on the demo disc.
    EXPECT_GE(functionEntries(program).size(), 30u);
}

TEST(KitTest, DiscFaultsPassTheImageChecksAndBreakWhatTheyName) {
    const std::pair<DiscFault, std::string> cases[] = {
        {DiscFault::Truncated, "(truncated)"},
        {DiscFault::NoFileSystem, "(no file system)"},
        {DiscFault::ProgramMissing, "(not found)"},
    };
    for (const auto& [fault, seen] : cases) {
        TestFolder folder;
        KitOptions options;
        options.discFault = fault;
        const KitInfo kit = writeKit(folder / "q", options);
        const std::string image = readFileBytes(kit.discImage);
        const JsonValue recipe = parseJsonDocument(readFileBytes(kit.recipePath));
        // The recipe records the digest of the faulty image. A check of the whole disc therefore
        // passes, and the fault appears only when the program is looked up or read.
        EXPECT_EQ(asString(at(recipe, "disc/sha256")), sha256Hex(image));
        EXPECT_EQ(programOnDisc(image, "KQTR_041.70;1"), seen);
    }
    TestFolder folder;
    KitOptions options;
    // This fault stands apart from the table because the program can still be read at its full
    // length, 2048 + 0x8000 = 34816 bytes. Only its digest gives it away.
    options.discFault = DiscFault::ProgramAltered;
    const KitInfo kit = writeKit(folder / "q", options);
    const JsonValue recipe = parseJsonDocument(readFileBytes(kit.recipePath));
    const std::string program = programOnDisc(readFileBytes(kit.discImage), "KQTR_041.70;1");
    EXPECT_EQ(program.size(), 2048u + 0x8000);
    EXPECT_NE(sha256Hex(program), asString(at(recipe, "exe/sha256")));
}

TEST(KitTest, DiscSizePadsTheImageAndLowerCaseNamesStayOnDisc) {
    TestFolder folder;
    KitOptions options;
    options.discSize = 3000ull * 2352;
    options.programIdentifier = "kqtr_041.70;1";
    const KitInfo kit = writeKit(folder / "q", options);
    const std::string image = readFileBytes(kit.discImage);
    EXPECT_EQ(image.size(), 3000u * 2352);
    // The data track and its volume grow; the audio track of silence still ends the disc.
    EXPECT_EQ(image.substr((2999u - demoAudioBlocks) * 2352, 12),
              std::string("\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00", 12));
    EXPECT_EQ(image.substr(2999u * 2352), std::string(2352, '\0'));
    const JsonValue recipe = parseJsonDocument(readFileBytes(kit.recipePath));
    // The recipe keeps the upper-case name while the disc holds the lower-case one, so a reader
    // that compares names exactly would not find the program.
    EXPECT_EQ(asString(at(recipe, "exe/iso_name")), "KQTR_041.70;1");
    EXPECT_EQ(sha256Hex(programOnDisc(image, "kqtr_041.70;1")), asString(at(recipe, "exe/sha256")));
    // One byte more than 3000 whole blocks is refused.
    options.discSize = 3000ull * 2352 + 1;
    EXPECT_THROW(writeKit(folder / "r", options), std::invalid_argument);
}

TEST(KitTest, PrebuiltInstallationLooksLikeAFinishedBuild) {
    TestFolder folder;
    KitOptions options;
    options.prebuilt = true;
    options.control = {"QuellmarkVantorel.exit_after_ms=500", "gcc.delay_ms=200"};
    const KitInfo kit = writeKit(folder / "q", options);
    const fs::path game = kit.root / "game";
    EXPECT_EQ(normalizedPeSha256(readFileBytes(game / "QuellmarkVantorel.exe")), kit.normalizedExeSha256);
    // The whole text is compared, so key order, spacing and the fixed build time are all part of
    // what is expected.
    EXPECT_EQ(readFileBytes(game / "build-stamp.json"),
              "{\n  \"version\": \"" + std::string(releaseVersion) + "\",\n  \"exe_normalized_sha256\": \"" + kit.normalizedExeSha256 +
                  "\",\n  \"kernel_modules\": [\"kernel_00.dll\", \"kernel_01.dll\", \"kernel_02.dll\", "
                  "\"kernel_03.dll\"],\n  \"built_utc\": \"2024-05-01T12:00:00Z\"\n}\n");
    for (const std::string& module : kit.kernelModules) {
        EXPECT_TRUE(fs::is_regular_file(game / "cache" / "kqtr-04170" / module)) << module;
    }
    // Control entries are sorted by the program named before the dot, and each lands in the folder
    // of that program with its prefix kept.
    EXPECT_EQ(readFileBytes(game / "standin-control.txt"), "QuellmarkVantorel.exit_after_ms=500\n");
    EXPECT_EQ(readFileBytes(kit.root / "kit" / "toolchain" / "bin" / "standin-control.txt"), "gcc.delay_ms=200\n");
}

}  // namespace
}  // namespace quellmark::testing
