// Complete builds with the real builder against kit installations: what
// it prints, what it leaves behind, and what every tool it starts was
// given (arguments, working folder, environment).
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <map>
#include <regex>

#include "common/files.h"
#include "common/json.h"
#include "common/sha256.h"
#include "common/text.h"
#include "quellmark_version.h"
#include "tests/builder_run.h"
#include "tests/support/pe_image.h"
#include "tests/support/test_folder.h"
#include "tests/support/traces.h"

namespace quellmark::testing {
namespace {

namespace fs = std::filesystem;

using Environment = std::map<std::string, std::string>;  // upper-cased name -> entry text

std::string nameOf(const std::string& entry) { return entry.substr(0, entry.find('=', 1)); }

Environment environmentOf(const std::vector<std::string>& entries) {
    Environment environment;
    for (const std::string& entry : entries) environment[asciiUpper(nameOf(entry))] = entry;
    return environment;
}

Environment ownEnvironment() {
    std::vector<std::string> entries;
    for (const std::wstring& entry : environmentEntries()) entries.push_back(wideToUtf8(entry));
    return environmentOf(entries);
}

void apply(Environment& environment, const std::vector<std::pair<std::string, std::string>>& changes) {
    for (const auto& [name, value] : changes) {
        if (value.empty()) {
            environment.erase(asciiUpper(name));
        } else {
            environment[asciiUpper(name)] = name + "=" + value;
        }
    }
}

void dropGameVariables(Environment& environment) {
    std::erase_if(environment, [](const auto& entry) {
        return entry.first.rfind("PSX_", 0) == 0 || entry.first.rfind("QUELLMARK_", 0) == 0 || entry.first.rfind("SDL_", 0) == 0;
    });
}

std::string systemFolder(UINT (*query)(LPWSTR, UINT)) {
    wchar_t buffer[260] = {};
    query(buffer, 260);
    return wideToUtf8(buffer);
}

std::string utcNow() {
    SYSTEMTIME now;
    GetSystemTime(&now);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", now.wYear, now.wMonth, now.wDay, now.wHour,
                  now.wMinute, now.wSecond);
    return text;
}

// Replaces the run of first-start progress lines by one marker, after
// checking that they count up from 76 within 76..86.
std::vector<std::string> withFirstStartCollapsed(const std::vector<std::string>& lines, size_t& firstStartLines) {
    static const std::regex firstStart("PROGRESS (7[6-9]|8[0-6]) Starting the game once to prepare it");
    std::vector<std::string> result;
    firstStartLines = 0;
    int last = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::smatch match;
        // The kernel step's own 76 comes first and stays.
        const bool kernelLine = !result.empty() && result.back() == "PROGRESS 71 Linking the game";
        if (!kernelLine && std::regex_match(lines[i], match, firstStart)) {
            const int percent = std::stoi(match[1]);
            EXPECT_GE(percent, last) << lines[i];
            last = percent;
            if (firstStartLines++ == 0) result.push_back("<first start>");
            continue;
        }
        result.push_back(lines[i]);
    }
    return result;
}

class BuilderBuildTest : public ::testing::Test {
protected:
    TestFolder folder;
};

TEST_F(BuilderBuildTest, CompleteBuildThenRebuildKeepingTheWorkFolder) {
    KitOptions options;
    options.discSize = 8300ull * 2352;  // about 19 MB: several hashing progress steps
    options.prebuilt = true;            // an older build is replaced
    options.control = {"quorrix-game.linger=1", "gcc.linger=1", "g++.linger=1", "python.linger=1",
                       "QuellmarkVantorel.linger=1"};
    const KitInfo kit = writeKit(folder / "Quellmark Vantorel", options);
    const fs::path root = kit.root, kitFolder = root / "kit", work = root / "work", game = root / "game";
    const std::string outsideTemp = pathToUtf8(folder / "outside temp");
    const std::vector<std::pair<std::string, std::string>> builderChanges{
        {"PSX_CPU_OVERCLOCK", "999"},     {"psx_fast_forward_speed", "8"}, {"QUELLMARK_MOUSE_SENS", "1"},
        {"SDL_AUDIODRIVER", "pulse"},     {"Sdl_VideoDriver", "x11"},      {"PYTHONHOME", "C:\\nowhere"},
        {"PYTHONPATH", "C:\\nowhere"},    {"TEMP", outsideTemp},           {"TMP", outsideTemp},
        {"PATH", "C:\\elsewhere"},        {"QVTEST_KEPT", "kept"}};
    EnvironmentChanges changes;
    for (const auto& [name, value] : builderChanges) changes.emplace_back(utf8ToWide(name), utf8ToWide(value));

    const std::string before = utcNow();
    const BuildRun run = runBuilderOn(kit, {L"--jobs", L"3"}, changes);
    const std::string after = utcNow();
    ASSERT_EQ(run.process.exitCode, 0u) << run.process.output;
    EXPECT_TRUE(run.everyLineEndsInCrLf);

    // The progress lines, in order.
    std::vector<std::string> expected{"PROGRESS 0 Preparing"};
    for (const std::string& line : verifyProgressLines(kit.discSize)) expected.push_back(line);
    expected.insert(expected.end(), {"PROGRESS 10 Reading the game program from your disc",
                                     "PROGRESS 13 Translating the game program to C",
                                     "PROGRESS 17 Checking the translation",
                                     "PROGRESS 20 Compiling the game (4 parts, 3 at a time)",
                                     "PROGRESS 32 Compiling the game (1 of 4)",
                                     "PROGRESS 45 Compiling the game (2 of 4)",
                                     "PROGRESS 57 Compiling the game (3 of 4)",
                                     "PROGRESS 70 Compiling the game (4 of 4)",
                                     "PROGRESS 71 Linking the game",
                                     "PROGRESS 76 Starting the game once to prepare it",
                                     "<first start>",
                                     "PROGRESS 87 Compiling start-up kernel code",
                                     "PROGRESS 91 Compiling start-up kernel code",
                                     "PROGRESS 94 Compiling start-up kernel code",
                                     "PROGRESS 100 Quellmark is ready"});
    EXPECT_EQ(verifyProgressLines(kit.discSize).size(), 5u);
    size_t firstStartLines = 0;
    EXPECT_EQ(withFirstStartCollapsed(run.lines, firstStartLines), expected);
    EXPECT_GE(firstStartLines, 1u);

    // The stamp: the recipe's values and the time of writing.
    const std::string stamp = readFileBytes(game / "build-stamp.json");
    const std::string head = "{\n  \"version\": \"" + std::string(releaseVersion) + "\",\n  \"exe_normalized_sha256\": \"" + kit.normalizedExeSha256 +
                             "\",\n  \"kernel_modules\": [\"kernel_00.dll\", \"kernel_01.dll\", \"kernel_02.dll\", "
                             "\"kernel_03.dll\"],\n  \"built_utc\": \"";
    ASSERT_EQ(stamp.size(), head.size() + 20 + 4) << stamp;
    EXPECT_EQ(stamp.substr(0, head.size()), head);
    const std::string builtUtc = stamp.substr(head.size(), 20);
    EXPECT_TRUE(std::regex_match(builtUtc, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)"))) << builtUtc;
    EXPECT_LE(before, builtUtc);
    EXPECT_LE(builtUtc, after);
    EXPECT_EQ(stamp.substr(head.size() + 20), "\"\n}\n");

    // What the build leaves: a newly linked game, the modules without their sources, no work folder.
    const std::string linked = readFileBytes(game / "QuellmarkVantorel.exe");
    EXPECT_EQ(normalizedPeSha256(linked), kit.normalizedExeSha256);
    EXPECT_NE(peHeaderOffset(linked), 0u);
    EXPECT_FALSE(fs::exists(work));
    std::set<std::string> modules;
    for (const auto& entry : fs::directory_iterator(game / "cache" / "kqtr-04170")) {
        modules.insert(pathToUtf8(entry.path().filename()));
    }
    EXPECT_EQ(modules, (std::set<std::string>{"kernel_00.dll", "kernel_00.o", "kernel_01.dll", "kernel_01.o",
                                              "kernel_02.dll", "kernel_02.o", "kernel_03.dll", "kernel_03.o"}));

    // The log.
    const std::string log = readFileBytes(root / "build.log");
    EXPECT_EQ(log.rfind("Quellmark Vantorel builder " + std::string(releaseVersion) + "\r\ninstallation: " + pathToUtf8(root) + "\r\n== 0% Preparing\r\n", 0), 0u)
        << log.substr(0, 300);
    EXPECT_NE(log.find("\r\nparallel compile jobs: 3\r\n"), std::string::npos);
    EXPECT_NE(log.find("\r\n== 100% Quellmark is ready\r\n"), std::string::npos);
    EXPECT_TRUE(std::regex_search(log, std::regex("\r\nbuild finished in \\d+ s\r\n$"))) << log.substr(log.size() - 100);
    size_t commands = 0;
    for (size_t at = log.find("\n$ "); at != std::string::npos; at = log.find("\n$ ", at + 1)) ++commands;
    EXPECT_EQ(commands, 9u);  // recompiler, 4 compilers, linker, game, 2 overlay compiles
    EXPECT_NE(log.find("quorrix-game: translated"), std::string::npos);  // a tool's output reaches the log

    // What each tool was given.
    const std::string kitText = pathToUtf8(kitFolder), workText = pathToUtf8(work);
    const std::string bin = kitText + "\\toolchain\\bin";
    const std::string searchPath = bin + ";" + systemFolder(GetSystemDirectoryW) + ";" + systemFolder(GetWindowsDirectoryW);
    Environment builderEnvironment = ownEnvironment();
    apply(builderEnvironment, builderChanges);
    Environment toolEnvironment = builderEnvironment;
    dropGameVariables(toolEnvironment);
    apply(toolEnvironment, {{"PATH", searchPath}, {"TEMP", workText + "\\tmp"}, {"TMP", workText + "\\tmp"}});

    const std::vector<Trace> recompiler = readTraces(kitFolder / "recompiler", "quorrix-game");
    ASSERT_EQ(recompiler.size(), 1u);
    EXPECT_EQ(recompiler[0].args, (std::vector<std::string>{kitText + "\\recompiler\\quorrix-game.exe", "--config", "game.toml"}));
    EXPECT_EQ(recompiler[0].cwd, workText);
    EXPECT_EQ(environmentOf(recompiler[0].env), toolEnvironment);

    const std::vector<Trace> compilers = readTraces(kitFolder / "toolchain" / "bin", "gcc");
    std::set<std::vector<std::string>> compileLines;
    for (const Trace& trace : compilers) {
        compileLines.insert(trace.args);
        EXPECT_EQ(trace.cwd, workText);
        EXPECT_EQ(environmentOf(trace.env), toolEnvironment);
    }
    std::set<std::vector<std::string>> expectedCompiles;
    for (int unit = 0; unit < 4; ++unit) {
        const std::string n = std::to_string(unit).insert(0, 1, '0');
        std::vector<std::string> args{bin + "\\gcc.exe"};
        if (unit == 3) {
            args.insert(args.end(), {"-Os", "-I" + kitText + "\\quorrix\\runtime\\include", "-DQUELLMARK_GAME=1"});
        } else {
            args.insert(args.end(), {"-O2", "-fno-strict-aliasing", "-I" + kitText + "\\quorrix\\runtime\\include",
                                     "-I" + workText + "\\generated", "-DQUELLMARK_GAME=1"});
        }
        args.insert(args.end(), {"-c", workText + "\\generated\\quellmark_" + n + ".c", "-o", workText + "\\obj\\quellmark_" + n + ".o"});
        expectedCompiles.insert(args);
    }
    EXPECT_EQ(compileLines, expectedCompiles);

    const std::vector<Trace> linker = readTraces(kitFolder / "toolchain" / "bin", "g++");
    ASSERT_EQ(linker.size(), 1u);
    EXPECT_EQ(linker[0].args, (std::vector<std::string>{bin + "\\g++.exe", "-s", "-static", "-Wl,--subsystem,console",
                                                        "@" + workText + "\\link.rsp", "-o", workText + "\\QuellmarkVantorel.exe"}));
    EXPECT_EQ(linker[0].cwd, workText);
    EXPECT_EQ(environmentOf(linker[0].env), toolEnvironment);

    const std::vector<Trace> games = readTraces(game, "QuellmarkVantorel");
    ASSERT_EQ(games.size(), 1u);
    const std::string runFolder = workText + "\\kernel-run";
    EXPECT_EQ(games[0].args, (std::vector<std::string>{pathToUtf8(game) + "\\QuellmarkVantorel.exe", "--no-launcher", "--game",
                                                       pathToUtf8(root) + "\\game.toml", "--disc",
                                                       pathToUtf8(root) + "\\disc\\Quellmark.cue", "--memcard-dir",
                                                       runFolder + "\\saves", "--headless"}));
    EXPECT_EQ(games[0].cwd, runFolder);
    Environment gameEnvironment = builderEnvironment;  // TEMP and TMP stay the builder's
    dropGameVariables(gameEnvironment);
    apply(gameEnvironment, {{"PATH", searchPath},
                            {"SDL_AUDIODRIVER", "dummy"},
                            {"PSX_HEADLESS_INPUT", "1"},
                            {"PSX_CPU_OVERCLOCK", "300"},
                            {"PSX_OVERLAY_CAPTURES", runFolder + "\\overlay_captures.json"},
                            {"PSX_OVERLAY_AUTOCOMPILE_CMD", "echo PSX_SHARD_RESULT ok=0 failed=0 skipped=0"}});
    EXPECT_EQ(environmentOf(games[0].env), gameEnvironment);

    const std::vector<Trace> overlays = readTraces(kitFolder / "python", "python");
    ASSERT_EQ(overlays.size(), 2u);
    Environment pythonEnvironment = toolEnvironment;
    apply(pythonEnvironment, {{"PSX_MINGW_BIN", bin}, {"PYTHONHOME", ""}, {"PYTHONPATH", ""}, {"PYTHONNOUSERSITE", "1"}, {"PYTHONUTF8", "1"}});
    for (size_t i = 0; i < overlays.size(); ++i) {
        EXPECT_EQ(overlays[i].args,
                  (std::vector<std::string>{kitText + "\\python\\python.exe", kitText + "\\quorrix\\tools\\compile_overlays.py",
                                            "--captures", workText + "\\kernel\\" + kit.captureFiles[i],
                                            "--game-toml", workText + "\\game.toml",
                                            "--recompiler", kitText + "\\recompiler\\quorrix-game.exe",
                                            "--runtime-include", kitText + "\\quorrix\\runtime\\include",
                                            "--project-root", workText, "--out-dir", pathToUtf8(game) + "\\cache",
                                            "--compiler", "gcc", "--gcc", bin + "\\gcc.exe", "--flavor", "2"}));
        EXPECT_EQ(overlays[i].cwd, workText);
        EXPECT_EQ(environmentOf(overlays[i].env), pythonEnvironment);
    }

    // Every tool, its background copy and the game are gone.
    EXPECT_EQ(recordedProcesses(root).size(), 2u * (1 + 4 + 1 + 1 + 2));
    EXPECT_EQ(processesLeft(root), std::vector<uint32_t>{});

    // A second build in the same installation, by a copy of the builder in
    // it with its defaults for the root, the disc and the job count, keeping
    // the work folder.
    for (const char* stem : standinStems) clearTraces(programFolder(root, stem));
    fs::copy_file(builderExe, root / "QuellmarkBuilder.exe");
    const BuildRun again = runBuilder({L"--keep-work", L"--log", (root / "build2.log").wstring()}, {},
                                      (root / "QuellmarkBuilder.exe").wstring());
    ASSERT_EQ(again.process.exitCode, 0u) << again.process.output;
    EXPECT_EQ(again.lines.back(), "PROGRESS 100 Quellmark is ready");
    EXPECT_TRUE(fs::exists(game / "build-stamp.json"));
    const JsonValue recipe = parseJsonDocument(readFileBytes(kit.recipePath));
    EXPECT_EQ(readFileBytes(work / ".gitignore"), "*\n");
    EXPECT_TRUE(fs::is_directory(work / "tmp"));
    EXPECT_EQ(sha256File(work / "input" / "KQTR_041.70", {}), asString(member(member(recipe, "exe"), "sha256")));
    EXPECT_EQ(readFileBytes(work / "input" / "functions.txt"), kit.functionList);
    for (const std::string& name : kit.generatedFiles) EXPECT_TRUE(fs::is_regular_file(work / "generated" / name)) << name;
    EXPECT_TRUE(fs::is_regular_file(work / "generated" / "recompiler-report.txt"));
    for (const std::string& name : kit.objectFiles) EXPECT_TRUE(fs::is_regular_file(work / "obj" / name)) << name;
    EXPECT_EQ(readFileBytes(work / "link.rsp"), kit.linkResponse);
    EXPECT_FALSE(fs::exists(work / "QuellmarkVantorel.exe"));
    for (size_t i = 0; i < kit.captureFiles.size(); ++i) {
        EXPECT_EQ(readFileBytes(work / "kernel" / kit.captureFiles[i]), kit.captureTexts[i]);
    }
    EXPECT_EQ(readFileBytes(work / "game.toml"), readFileBytes(root / "game.toml"));
    EXPECT_TRUE(fs::is_regular_file(work / "quorrix" / "bios" / "OpenBIOS.toml"));
    EXPECT_TRUE(fs::is_regular_file(work / "quorrix" / "bios" / "SCPH1001.toml"));
    EXPECT_TRUE(fs::is_directory(work / "kernel-run" / "saves"));
    EXPECT_TRUE(fs::is_regular_file(work / "kernel-run" / "overlay_captures.json"));
    EXPECT_EQ(processesLeft(root), std::vector<uint32_t>{});
}

// An installation folder whose name the ANSI code page cannot spell: the
// tools are handed its short form, and the build still succeeds.
TEST_F(BuilderBuildTest, ToolsGetTheShortFormOfAFolderNamedInJapanese) {
    KitOptions options;
    options.control = {"QuellmarkVantorel.capture_delay_ms=50"};
    const KitInfo kit = writeKit(folder / L"\u30AF\u30A8\u30EB\u30DE\u30FC\u30AF", options);
    const BuildRun run = runBuilderOn(kit, {L"--jobs", L"4"});
    ASSERT_EQ(run.process.exitCode, 0u) << run.process.output;

    std::wstring shortRoot(32768, L'\0');
    shortRoot.resize(GetShortPathNameW(kit.root.c_str(), shortRoot.data(), static_cast<DWORD>(shortRoot.size())));
    ASSERT_FALSE(shortRoot.empty());
    const std::string shortText = wideToUtf8(shortRoot);
    EXPECT_TRUE(std::all_of(shortText.begin(), shortText.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        << shortText;
    const std::vector<Trace> recompiler = readTraces(programFolder(kit.root, "quorrix-game"), "quorrix-game");
    ASSERT_EQ(recompiler.size(), 1u);
    EXPECT_EQ(recompiler[0].args[0], shortText + "\\kit\\recompiler\\quorrix-game.exe");
    EXPECT_EQ(recompiler[0].cwd, shortText + "\\work");
    // The log names the installation as the user sees it.
    const std::string log = readFileBytes(kit.root / "build.log");
    EXPECT_NE(log.find("\r\ninstallation: " + pathToUtf8(kit.root) + "\r\n"), std::string::npos);
    EXPECT_EQ(normalizedPeSha256(readFileBytes(kit.root / "game" / "QuellmarkVantorel.exe")), kit.normalizedExeSha256);
}

}  // namespace
}  // namespace quellmark::testing
