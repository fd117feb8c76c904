// Runs the real QuellmarkLauncher.exe in kit installations and checks its
// unattended forms by their exit codes, and the game start by what the
// stand-in game recorded of its command line and environment.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <set>

#include "common/child_process.h"
#include "common/files.h"
#include "common/text.h"
#include "quellmark_version.h"
#include "tests/support/kit.h"
#include "tests/support/test_folder.h"
#include "tests/support/traces.h"

namespace quellmark {
namespace {

namespace fs = std::filesystem;
using testing::KitInfo;
using testing::KitOptions;
using testing::TestFolder;

// An installation with the launcher copied into it, as setup leaves one.
KitInfo installation(const fs::path& root, bool prebuilt = true) {
    KitOptions options;
    // False leaves an installation whose game has yet to be built.
    options.prebuilt = prebuilt;
    options.launcherExe = QUELLMARK_QUELLMARKLAUNCHER_EXE;
    return testing::writeKit(root, options);
}

// Runs the installation's launcher to its end and returns its exit code.
DWORD runLauncher(const KitInfo& kit, const ArgumentList& arguments) {
    ArgumentList command{(kit.root / L"QuellmarkLauncher.exe").wstring()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ChildProcess launcher;
    launcher.start(command, kit.root.wstring(), L"", false, 0);
    // Long enough for the longest smoke test these tests ask for.
    if (WaitForSingleObject(launcher.process(), 60000) != WAIT_OBJECT_0) return 0xFFFFFFFF;
    // Keeps the same impossible value if the exit code can't be read.
    DWORD code = 0xFFFFFFFF;
    GetExitCodeProcess(launcher.process(), &code);
    return code;
}

std::vector<testing::Trace> gameTraces(const KitInfo& kit) {
    return testing::readTraces(testing::programFolder(kit.root, "QuellmarkVantorel"), "QuellmarkVantorel");
}

// The game's variables from a trace, names upper-cased.
std::map<std::string, std::string> gameVariables(const testing::Trace& trace) {
    // The tests compare the whole map, so a variable too many fails as surely as a missing one.
    std::map<std::string, std::string> variables;
    for (const char* prefix : {"PSX_", "QUELLMARK_", "SDL_"}) {
        for (const std::string& entry : trace.envStartingWith(prefix)) {
            const size_t equals = entry.find('=');
            // Names are upper-cased because Windows ignores their case: an inherited
            // psx_gl_crack_fill has to show up as PSX_GL_CRACK_FILL. The entry is split at its
            // first "=", so a value may hold another one.
            variables[asciiUpper(entry.substr(0, equals))] = entry.substr(equals + 1);
        }
    }
    return variables;
}

// Variables the player's own environment might hold; none of them may reach the game.
class InheritedGameVariables {
public:
    // Sets the variables in the test's own process, from which the launcher inherits them. The
    // object has to live before runLauncher is called and until it returns.
    InheritedGameVariables() {
        for (const auto& [name, value] : variables_) SetEnvironmentVariableW(name, value);
    }
    // Not copyable, since the end of a copy would clear the variables while the test still relies
    // on them.
    InheritedGameVariables(const InheritedGameVariables&) = delete;
    InheritedGameVariables& operator=(const InheritedGameVariables&) = delete;
    // Removes the variables rather than putting back earlier values, so the tests that follow
    // start without them.
    ~InheritedGameVariables() {
        for (const auto& [name, value] : variables_) SetEnvironmentVariableW(name, nullptr);
    }

private:
    // A mix on purpose: some the launcher sets itself to another value (PSX_CPU_OVERCLOCK,
    // SDL_AUDIODRIVER), some it leaves out with the default settings (PSX_FPS_TELEMETRY,
    // QUELLMARK_SMOOTH_YAW), one in lower case and one that belongs to no setting.
    static constexpr std::pair<const wchar_t*, const wchar_t*> variables_[] = {
        {L"PSX_FPS_TELEMETRY", L"1"},        {L"SDL_AUDIODRIVER", L"wasapi"}, {L"QUELLMARK_SMOOTH_YAW", L"0"},
        {L"psx_gl_crack_fill", L"0.9"},      {L"QUELLMARK_EXTRA", L"x"},      {L"PSX_CPU_OVERCLOCK", L"100"},
    };
};

// The disc image the kit writes and the constants compiled into the tests have to describe the
// same disc. If they drift apart, this says so directly, before other tests fail in ways harder to
// read.
TEST(LauncherFormsTest, DiscConstantsDescribeTheDemoDisc) {
    TestFolder folder;
    const KitInfo kit = testing::writeKit(folder / L"demo");
    EXPECT_EQ(kit.discSize, QUELLMARK_DISC_SIZE);
    EXPECT_EQ(kit.discSha256, QUELLMARK_DISC_SHA256);
}

TEST(LauncherFormsTest, VerifyOnly) {
    TestFolder folder;
    // Not built, since verifying a disc needs no game.
    const KitInfo kit = installation(folder / L"install", false);
    const std::string image = readFileBytes(kit.discImage);
    // A correct copy anywhere verifies; the installation's own folders are not involved.
    writeFileAtomic(folder / L"copy of disc.bin", image);
    std::string altered = image;
    // One bit flipped in the middle: right size, wrong content.
    altered[altered.size() / 2] ^= 0x01;
    writeFileAtomic(folder / L"altered.bin", altered);
    // Shorter by one raw sector of 2352 bytes, so what is left is still a whole number of sectors.
    writeFileAtomic(folder / L"short.bin", image.substr(0, image.size() - 2352));
    writeFileAtomic(folder / L"empty.bin", "");
    // A folder where an image is expected: the name exists but can't be read as a file.
    fs::create_directories(folder / L"folder.bin");

    // 0 is the right disc, 2 an image that is wrong, unreadable or not there, and 3 a command line
    // the launcher does not take. Forms are matched in their exact case and need their exact
    // number of arguments, so "--Verify-Only" and a smoke test without its folder both give 3.
    const std::pair<ArgumentList, DWORD> cases[] = {
        {{L"--verify-only", (folder / L"copy of disc.bin").wstring()}, 0},
        {{L"--verify-only", kit.discImage.wstring()}, 0},
        {{L"--verify-only", (folder / L"altered.bin").wstring()}, 2},
        {{L"--verify-only", (folder / L"short.bin").wstring()}, 2},
        {{L"--verify-only", (folder / L"empty.bin").wstring()}, 2},
        {{L"--verify-only", (folder / L"folder.bin").wstring()}, 2},
        {{L"--verify-only", (folder / L"missing.bin").wstring()}, 2},
        {{L"--verify-only"}, 3},
        {{L"--verify-only", kit.discImage.wstring(), L"extra"}, 3},
        {{L"--Verify-Only", kit.discImage.wstring()}, 3},
        {{L"--help"}, 3},
        {{L"--smoke-test", L"5"}, 3},
        {{L"--screenshotx", L"a.bmp", L"home"}, 3},
    };
    for (const auto& [arguments, code] : cases) {
        EXPECT_EQ(runLauncher(kit, arguments), code) << wideToUtf8(buildCommandLine(arguments));
    }
}

TEST(LauncherFormsTest, SmokeTestRefusalsComeFirst) {
    TestFolder folder;
    const KitInfo kit = installation(folder / L"install");
    fs::create_directories(folder / L"existing");
    // Just a name so far. The folder must not exist, because an existing one is refused.
    const std::wstring fresh = (folder / L"fresh").wstring();
    // A number that is read but not allowed gives 3, as 0, 181 and -5 do. Text that gives no
    // number is 4, and so is 99999999999, which is too large for a 32-bit integer. A folder or a
    // file already at the user-data place gives 3.
    const std::pair<ArgumentList, DWORD> cases[] = {
        {{L"--smoke-test", L"0", fresh}, 3},
        {{L"--smoke-test", L"181", fresh}, 3},
        {{L"--smoke-test", L"-5", fresh}, 3},
        {{L"--smoke-test", L"abc", fresh}, 4},
        {{L"--smoke-test", L"", fresh}, 4},
        {{L"--smoke-test", L"99999999999", fresh}, 4},
        {{L"--smoke-test", L"10", (folder / L"existing").wstring()}, 3},
        {{L"--smoke-test", L"10", kit.discImage.wstring()}, 3},
    };
    for (const auto& [arguments, code] : cases) {
        EXPECT_EQ(runLauncher(kit, arguments), code) << wideToUtf8(buildCommandLine(arguments));
    }
    // A refusal leaves nothing behind: no user-data folder, and no start although the game is
    // built.
    EXPECT_FALSE(fs::exists(folder / L"fresh"));
    EXPECT_TRUE(gameTraces(kit).empty());

    // The existing folder is refused before the disc is looked at; a fresh one reaches the disc check.
    fs::remove(kit.discImage);
    EXPECT_EQ(runLauncher(kit, {L"--smoke-test", L"10", (folder / L"existing").wstring()}), 3u);
    EXPECT_EQ(runLauncher(kit, {L"--smoke-test", L"10", fresh}), 2u);
}

// 6 means no current build, 4 a game that can't be started, 2 a wrong disc. Each run gets a user
// folder of its own, as one left by an earlier run would be refused with 3.
TEST(LauncherFormsTest, SmokeTestNeedsAVerifiedDiscAndACurrentBuild) {
    TestFolder folder;
    const KitInfo unbuilt = installation(folder / L"unbuilt", false);
    EXPECT_EQ(runLauncher(unbuilt, {L"--smoke-test", L"5", (folder / L"user1").wstring()}), 6u);

    const KitInfo kit = installation(folder / L"install");
    // The program is there, but a stamp of another version counts as no build.
    writeFileAtomic(kit.root / L"game" / L"build-stamp.json", "{\"version\": \"1.0.0-rc.1\"}");
    EXPECT_EQ(runLauncher(kit, {L"--smoke-test", L"5", (folder / L"user2").wstring()}), 6u);

    // A build stamp that is current but a game that cannot be started.
    writeFileAtomic(kit.root / L"game" / L"build-stamp.json", "{\"version\": \"" + std::string(releaseVersion) + "\"}");
    // Starts like a Windows program but is none, so the launcher gets past its own checks and
    // fails at the start itself.
    writeFileAtomic(kit.root / L"game" / L"QuellmarkVantorel.exe", "MZ not a program");
    EXPECT_EQ(runLauncher(kit, {L"--smoke-test", L"5", (folder / L"user3").wstring()}), 4u);

    std::string image = readFileBytes(kit.discImage);
    image[100] ^= 0x01;
    writeFileAtomic(kit.discImage, image);
    // The broken program from the step before is still in place, yet the code is 2 and not 4: the
    // disc is checked before the game is started.
    EXPECT_EQ(runLauncher(kit, {L"--smoke-test", L"5", (folder / L"user4").wstring()}), 2u);
    EXPECT_TRUE(gameTraces(unbuilt).empty());
}

TEST(LauncherFormsTest, SmokeTestEndsByTheGameOrTheClock) {
    TestFolder folder;
    const KitInfo kit = installation(folder / L"install");

    // Still running after one second: ended by the launcher, exit code 0.
    EXPECT_EQ(runLauncher(kit, {L"--smoke-test", L"1", (folder / L"user1").wstring()}), 0u);
    EXPECT_EQ(gameTraces(kit).size(), 1u);

    // Ended by itself before the time ran out: 5. "12s" reads as 12 seconds, " +3" as 3.
    testing::addControl(kit.root, "QuellmarkVantorel.exit_after_ms=300");
    // The game ends after 0.3 seconds, well before 12. Were "12s" refused instead, the code would
    // not be 5.
    EXPECT_EQ(runLauncher(kit, {L"--smoke-test", L"12s", (folder / L"user2").wstring()}), 5u);
    EXPECT_EQ(runLauncher(kit, {L"--smoke-test", L" +3", (folder / L"user3").wstring()}), 5u);
    // One start from the first run and one from each of the two after it.
    EXPECT_EQ(gameTraces(kit).size(), 3u);
}

TEST(LauncherFormsTest, GameStartsWithTheSettingsOfTheDefaults) {
    TestFolder folder;
    const KitInfo kit = installation(folder / L"install");
    // The space in the name puts the quoting of the command line to the test.
    const fs::path user = folder / L"user data";
    // Made before the launcher runs, so the map compared below also proves that none of these
    // values got through.
    InheritedGameVariables inherited;
    ASSERT_EQ(runLauncher(kit, {L"--smoke-test", L"1", user.wstring()}), 0u);

    const auto traces = gameTraces(kit);
    ASSERT_EQ(traces.size(), 1u);
    const testing::Trace& game = traces.front();
    const std::string root = pathToUtf8(kit.root);
    // The raw command line, not the split arguments, so the quotes count too: paths are quoted,
    // options are not. "--headless" at the end belongs to the smoke test.
    EXPECT_EQ(game.cmdline, "\"" + root + "\\game\\QuellmarkVantorel.exe\" --no-launcher --game \"" + root +
                                "\\game.toml\" --disc \"" + root + "\\disc\\Quellmark.cue\" --memcard-dir \"" +
                                pathToUtf8(user) + "\\saves\" --headless");
    // The game runs in the installation folder, not in the game folder its program lies in.
    EXPECT_EQ(game.cwd, root);
    // Where both name a variable, the launcher's value wins: overclock is 300 and not the
    // inherited 100, the crack fill 0.45 and not 0.9. PSX_FPS_TELEMETRY, QUELLMARK_SMOOTH_YAW and
    // QUELLMARK_EXTRA are gone altogether.
    const std::map<std::string, std::string> expected = {
        {"PSX_OVERLAY_AUTOCOMPILE_OFF", "1"}, {"PSX_CPU_OVERCLOCK", "300"},     {"PSX_GL_SMART_FILTER", "1"},
        {"PSX_GL_TILE_BLEND", "1.0"},         {"PSX_GL_CRACK_FILL", "0.45"},     {"PSX_GL_FMV_FILTER", "bicubic"},
        {"PSX_GL_FMV_CONTENT", "320x180"},    {"QUELLMARK_MOUSE_SENS", "0.30"},  {"PSX_FAST_FORWARD_SPEED", "4"},
        {"SDL_AUDIODRIVER", "dummy"},
    };
    EXPECT_EQ(gameVariables(game), expected);
    // The rest of the launcher's environment reaches the game unchanged.
    EXPECT_TRUE(game.envValue("PATH").has_value());

    // The settings were written before the start; the game's output went to its log.
    EXPECT_TRUE(fs::is_regular_file(kit.root / L"game" / L"launcher.ini"));
    EXPECT_TRUE(fs::is_regular_file(kit.root / L"game" / L"settings.toml"));
    EXPECT_TRUE(fs::is_regular_file(kit.root / L"game" / L"mods" / L"state.toml"));
    EXPECT_TRUE(fs::is_directory(user / L"saves"));
    const std::string log = readFileBytes(user / L"logs" / L"game-last.log");
    EXPECT_NE(log.find("started headless"), std::string::npos) << log;
}

TEST(LauncherFormsTest, GameStartsWithChangedSettings) {
    TestFolder folder;
    const KitInfo kit = installation(folder / L"install");
    // Written before the launcher runs, which has to take its settings from here.
    writeFileAtomic(kit.root / L"game" / L"launcher.ini",
                    "[settings]\n"
                    "filter = nearest\n"
                    "tile_blend = 1\n"
                    "crack_fill = 0\n"
                    "fmv_filter = sharp\n"
                    "fmv_fill = 0\n"
                    "mouse_sens = 0.55\n"
                    "smooth_yaw = 0\n"
                    "overclock = 400\n"
                    "interp = 0\n"
                    "ff_speed = max\n"
                    "fps = 1\n");
    InheritedGameVariables inherited;
    ASSERT_EQ(runLauncher(kit, {L"--smoke-test", L"1", (folder / L"user").wstring()}), 0u);

    const auto traces = gameTraces(kit);
    ASSERT_EQ(traces.size(), 1u);
    // Some settings show by a variable that is gone: tile_blend = 1, crack_fill = 0 and fmv_fill =
    // 0 drop PSX_GL_TILE_BLEND, PSX_GL_CRACK_FILL and PSX_GL_FMV_CONTENT. Others add one the
    // defaults don't pass: smooth_yaw = 0, interp = 0 and fps = 1. As the crack fill is left out
    // here, an inherited psx_gl_crack_fill would be seen at once.
    const std::map<std::string, std::string> expected = {
        {"PSX_OVERLAY_AUTOCOMPILE_OFF", "1"}, {"PSX_CPU_OVERCLOCK", "400"},   {"PSX_GL_SMART_FILTER", "0"},
        {"PSX_GL_FMV_FILTER", "sharp"},       {"QUELLMARK_MOUSE_SENS", "0.55"}, {"QUELLMARK_SMOOTH_YAW", "0"},
        {"QUELLMARK_INTERP_FPS", "0"},        {"PSX_FAST_FORWARD_SPEED", "max"}, {"PSX_FPS_TELEMETRY", "1"},
        {"SDL_AUDIODRIVER", "dummy"},
    };
    EXPECT_EQ(gameVariables(traces.front()), expected);
}

}  // namespace
}  // namespace quellmark
