// Runs the stand-ins of a kit by hand, step by step, with the inputs a
// correct build hands them, and checks that they produce exactly what the
// kit's recipe records. This is what makes the kit a valid test bed for the
// builder, independently of the builder.
#include "tests/support/kit.h"

#include <gtest/gtest.h>

#include <set>

#include "common/child_process.h"
#include "common/files.h"
#include "common/json.h"
#include "common/sha256.h"
#include "common/text.h"
#include "builder/steps/base64.h"
#include "tests/support/crc32.h"
#include "tests/support/disc_reader.h"
#include "tests/support/pe_image.h"
#include "tests/support/process_run.h"
#include "tests/support/test_folder.h"
#include "tests/support/traces.h"

namespace quellmark::testing {
namespace {

namespace fs = std::filesystem;

// Swaps one folder token in a recipe argument for a real path. Text in front of the token is kept,
// so "-I@KIT/a/b" becomes "-I" plus the kit folder plus "\a\b". @KIT/ is tried before @WORK/ and
// the first hit returns, so an argument can carry only one token. An argument without a token is
// only widened, its slashes left alone.
std::wstring expand(const std::string& argument, const fs::path& kit, const fs::path& work) {
    for (const auto& [token, folder] : {std::pair{std::string("@KIT/"), kit}, std::pair{std::string("@WORK/"), work}}) {
        const size_t at = argument.find(token);
        if (at == std::string::npos) continue;
        std::string rest = argument.substr(at + token.size());
        for (char& c : rest) c = c == '/' ? '\\' : c;
        return utf8ToWide(argument.substr(0, at)) + (folder / utf8ToWide(rest)).wstring();
    }
    return utf8ToWide(argument);
}

class KitStandinsTest : public ::testing::Test {
protected:
    // Runs before each test, so every test gets its own kit and an empty work folder. The input
    // and bios folders are made here because the file copies and writes in the tests expect their
    // target folder to exist.
    void SetUp() override {
        KitOptions options;
        options.control = {"QuellmarkVantorel.capture_delay_ms=50"};
        kit = writeKit(folder / "Quellmark", options);
        recipe = parseJsonDocument(readFileBytes(kit.recipePath));
        kitFolder = kit.root / "kit";
        work = kit.root / "work";
        fs::create_directories(work / "input");
        fs::create_directories(work / "quorrix" / "bios");
    }

    // Runs one tool with the work folder as its current directory, which is why relative names
    // such as game.toml resolve. A tool that outlives the 30 seconds keeps the default exit code 1
    // and so fails here too. The check does not stop the test, so later steps still run and report
    // their own mismatches.
    ProcessResult run(const ArgumentList& arguments) {
        ProcessResult result = runCaptured(arguments, {}, work.wstring(), 30000);
        EXPECT_EQ(result.exitCode, 0u) << result.output;
        return result;
    }

    TestFolder folder;
    KitInfo kit;
    JsonValue recipe;
    fs::path kitFolder, work;
};

// The steps feed each other and must stay in this order: the recompiler fills work/generated, the
// compiler reads its sources from there, and the overlay compile uses the game.toml copied at the
// start. Every stage is compared with the digests in the recipe.
TEST_F(KitStandinsTest, ToolsProduceTheRecordedDigests) {
    // Recompile.
    fs::copy_file(kit.root / "game.toml", work / "game.toml");
    fs::copy_file(kitFolder / "quorrix" / "bios" / "OpenBIOS.toml", work / "quorrix" / "bios" / "OpenBIOS.toml");
    const std::string image = readFileBytes(kit.discImage);
    const auto records = readRootDirectory(image);
    ASSERT_TRUE(records.has_value());
    for (const DiscRecord& record : *records) {
        // Identifiers on the disc end in the version suffix ";1"; the recompiler's input file is
        // written without it.
        if (record.identifier == "KQTR_041.70;1") {
            writeFileAtomic(work / "input" / "KQTR_041.70", readExtent(image, record.block, record.size).value());
        }
    }
    writeFileAtomic(work / "input" / "functions.txt", kit.functionList);
    run({(kitFolder / "recompiler" / "quorrix-game.exe").wstring(), L"--config", L"game.toml"});
    // The recipe maps each generated file name to its digest. Only the names listed there are
    // checked, so an additional generated file would go unnoticed.
    for (const auto& [name, digest] : member(member(recipe, "recompile"), "generated").members) {
        EXPECT_EQ(sha256File(work / "generated" / utf8ToWide(name), {}), asString(digest)) << name;
    }

    // Compile.
    const JsonValue& compile = member(recipe, "compile");
    fs::create_directories(work / "obj");
    for (const JsonValue& unit : member(compile, "units").items) {
        ArgumentList arguments{(kitFolder / "toolchain" / "bin" / "gcc.exe").wstring()};
        // A unit names a profile, and the profile holds the compiler options shared by the units
        // that use it. These are the arguments that may contain folder tokens.
        for (const JsonValue& option : member(member(compile, "profiles"), asString(member(unit, "profile"))).items) {
            arguments.push_back(expand(asString(option), kitFolder, work));
        }
        const fs::path object = work / "obj" / utf8ToWide(asString(member(unit, "object")));
        arguments.insert(arguments.end(), {L"-c", (work / "generated" / utf8ToWide(asString(member(unit, "source")))).wstring(),
                                           L"-o", object.wstring()});
        run(arguments);
        EXPECT_EQ(sha256File(object, {}), asString(member(unit, "sha256")));
    }

    // Link, twice: different files, one normalised digest.
    writeFileAtomic(work / "link.rsp", kit.linkResponse);
    // Both rounds write to the same output path, so each image is read into memory before the next
    // link replaces it.
    std::string images[2];
    for (int i = 0; i < 2; ++i) {
        ArgumentList arguments{(kitFolder / "toolchain" / "bin" / "g++.exe").wstring()};
        for (const JsonValue& option : member(member(recipe, "link"), "args").items) arguments.push_back(utf8ToWide(asString(option)));
        // The leading @ tells g++ to read further arguments from the response file.
        arguments.insert(arguments.end(), {L"@" + (work / "link.rsp").wstring(), L"-o", (work / "QuellmarkVantorel.exe").wstring()});
        run(arguments);
        images[i] = readFileBytes(work / "QuellmarkVantorel.exe");
        EXPECT_EQ(normalizedPeSha256(images[i]), kit.normalizedExeSha256);
    }
    // Without this difference the equal normalised digests above would prove nothing: two
    // identical files would match even if no field were zeroed.
    EXPECT_NE(images[0], images[1]);
    EXPECT_EQ(asString(member(member(recipe, "link"), "normalized_sha256")), kit.normalizedExeSha256);

    // Overlay compile of the expected capture files.
    const JsonValue& kernel = member(recipe, "kernel");
    const fs::path cache = kit.root / "game" / "cache";
    for (size_t i = 0; i < kit.captureFiles.size(); ++i) {
        // captureFiles, captureTexts and the recipe's captures list run in parallel, so one index
        // must mean the same capture in all three.
        EXPECT_EQ(sha256Hex(kit.captureTexts[i]), asString(member(member(kernel, "captures").items[i], "sha256")));
        const fs::path capture = work / "kernel" / utf8ToWide(kit.captureFiles[i]);
        fs::create_directories(capture.parent_path());
        writeFileAtomic(capture, kit.captureTexts[i]);
        const ProcessResult result = run({(kitFolder / "python" / "python.exe").wstring(),
                                          (kitFolder / "quorrix" / "tools" / "compile_overlays.py").wstring(),
                                          L"--captures", capture.wstring(),
                                          L"--game-toml", (work / "game.toml").wstring(),
                                          L"--recompiler", (kitFolder / "recompiler" / "quorrix-game.exe").wstring(),
                                          L"--runtime-include", (kitFolder / "quorrix" / "runtime" / "include").wstring(),
                                          L"--project-root", work.wstring(),
                                          L"--out-dir", cache.wstring(),
                                          L"--compiler", L"gcc",
                                          L"--gcc", (kitFolder / "toolchain" / "bin" / "gcc.exe").wstring(),
                                          L"--flavor", L"2"});
        // A zero exit code is not enough here: the tool must also report two compiled shards and
        // no failure for each capture file.
        EXPECT_NE(result.output.find("PSX_SHARD_RESULT ok=2 failed=0"), std::string::npos) << result.output;
    }
    // All capture files compile into one cache, so its contents are compared only after the loop,
    // once the last of them has been handled.
    const fs::path modules = cache / utf8ToWide(asString(member(kernel, "cache_dir")));
    for (const auto& [name, digest] : member(kernel, "files").members) {
        EXPECT_EQ(sha256File(modules / utf8ToWide(name), {}), asString(digest)) << name;
    }
    for (const JsonValue& module : member(kernel, "modules").items) {
        EXPECT_TRUE(fs::is_regular_file(modules / utf8ToWide(asString(module)))) << asString(module);
    }
}

// The pages the game captures are the ones the recipe asks for, written
// half first, then whole, into the captures file and the folder beside it.
TEST_F(KitStandinsTest, HeadlessGameWritesTheWantedPages) {
    const fs::path game = kit.root / "game" / "QuellmarkVantorel.exe";
    // The template runs under the game's final name. readTraces below looks for that name, and the
    // control setting made in SetUp starts with it.
    fs::copy_file(kitFolder / "quorrix" / "runtime" / "lib" / "game_template.exe", game);
    const fs::path runFolder = work / "kernel-run";
    fs::create_directories(runFolder / "saves");
    const fs::path captures = runFolder / "overlay_captures.json";
    // Started directly instead of through run(), which returns only when the program has ended;
    // here the files have to be read while the game is still running.
    ChildProcess child;
    child.start({game.wstring(), L"--no-launcher", L"--game", (kit.root / "game.toml").wstring(), L"--disc",
                 (kit.root / "disc" / "Quellmark.cue").wstring(), L"--memcard-dir", (runFolder / "saves").wstring(),
                 L"--headless"},
                runFolder.wstring(), buildEnvironmentBlock({{L"PSX_OVERLAY_CAPTURES", captures.wstring()}}, true), true, 0);

    std::set<std::string> seen;
    bool halfSeen = false;
    const fs::path second = fs::path(captures.wstring() + L".d") / "pages-0002.json";
    // Ends as soon as five different pages are visible. Otherwise it gives up after 400 passes,
    // which is at least four seconds of sleeping.
    for (int pass = 0; pass < 400 && seen.size() < 5; ++pass) {
        // Starting afresh on each pass means the final set describes one reading of both files,
        // not a collection of pages gathered over time.
        seen.clear();
        for (const fs::path& file : {captures, second}) {
            if (!fs::exists(file)) continue;
            try {
                for (const JsonValue& page : parseJsonDocument(readFileBytes(file)).items) {
                    seen.insert(crc32Text(builder::base64DecodeLenient(asString(member(page, "bytes_b64")))));
                }
            } catch (const std::exception&) {
                // A file caught in the middle of being written does not parse. That is expected
                // here, so the error is noted and the next pass tries again.
                halfSeen = true;
            }
        }
        Sleep(10);
    }
    EXPECT_TRUE(halfSeen);
    // A wait of zero only polls the process. It has to come before terminate(), or it could no
    // longer show that the game was running by itself.
    EXPECT_EQ(WaitForSingleObject(child.process(), 0), static_cast<DWORD>(WAIT_TIMEOUT));  // still running
    child.terminate();
    for (const JsonValue& page : member(member(recipe, "kernel"), "pages").items) {
        EXPECT_EQ(seen.count(asString(member(page, "crc32"))), 1u);
    }
    EXPECT_EQ(seen.size(), 5u);  // the four wanted pages and one nobody asks for

    const std::vector<Trace> traces = readTraces(kit.root / "game", "QuellmarkVantorel");
    // The count must be certain before traces[0] is used, hence the assertion that stops the test.
    ASSERT_EQ(traces.size(), 1u);
    // The nine arguments include the program path itself: one path, two plain switches and three
    // options with a value each.
    EXPECT_EQ(traces[0].args.size(), 9u);
    EXPECT_EQ(traces[0].cwd, pathToUtf8(runFolder));
    EXPECT_EQ(traces[0].envValue("PSX_OVERLAY_CAPTURES"), pathToUtf8(captures));
}

}  // namespace
}  // namespace quellmark::testing
