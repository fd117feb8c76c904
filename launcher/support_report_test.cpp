#include "launcher/support_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include <windows.h>

#include "common/text.h"
#include "common/tool_path.h"
#include "launcher/launcher.h"
#include "tests/support/test_folder.h"
#include "tests/support/text_lines.h"

namespace quellmark::launcher {
namespace {

using testing::hasLine;
using testing::linesOf;

const std::string expectedDigest = "3fe49ada0bd817c584a3c86ce07103b56321d72d6284474c3f3a8b6accf1ef6e";

// A healthy installation as the gathering would describe it.
SupportFacts healthy() {
    SupportFacts facts;
    facts.writtenUtc = "2024-05-01 12:00:00";
    facts.system = {"10.0 build 19045", 1252, 144, std::nullopt};
    facts.folders = {L"C:\\Games\\Quellmark Vantorel", std::filesystem::path(L"C:\\Games\\Quellmark Vantorel")};
    facts.disc.image = L"C:\\Games\\Quellmark Vantorel\\disc\\Quellmark.bin";
    facts.disc.expected = {4816896, expectedDigest};
    facts.disc.found = {DiscFinding::Supported, 4816896, expectedDigest, ""};
    facts.kit.recipe = L"C:\\Games\\Quellmark Vantorel\\kit\\recipe.json";
    facts.kit.recipeVersion = "1.0.0-rc.2";
    facts.kit.listsKitFiles = true;
    facts.kit.files = {{"recompiler/quorrix-game.exe", FileCheck::Matches}, {"toolchain/bin/gcc.exe", FileCheck::Matches}};
    facts.game.executable = L"C:\\Games\\Quellmark Vantorel\\game\\QuellmarkVantorel.exe";
    facts.game.executablePresent = true;
    facts.game.stamp = L"C:\\Games\\Quellmark Vantorel\\game\\build-stamp.json";
    facts.game.stampVersion = "1.0.0-rc.2";
    facts.game.stampBuilt = "2024-05-01T11:00:00Z";
    facts.game.current = true;
    facts.game.kernelFiles = {{"cache/kqtr-04170/kernel.dll", FileCheck::Matches}};
    facts.buildLog = {L"C:\\logs\\build-last.log", "", {"Quellmark Vantorel builder 1.0.0-rc.2", "build finished in 41 s"}, false};
    facts.gameLog = {L"C:\\logs\\game-last.log", "not found", {}, false};
    facts.settingsFiles = {{"launcher.ini", L"C:\\g\\launcher.ini", "", 23, "[settings]\r\nwindow_mode = 1\r\n", false}};
    facts.gameVariables = {{"PSX_CPU_OVERCLOCK", "300"}};
    facts.space = {{"installation", L"C:\\Games", 5368709120ull}, {"user data", L"C:\\Users", std::nullopt}};
    return facts;
}

TEST(SupportReportTest, EachFindingIsStatedInWords) {
    struct Case {
        const char* what;
        std::function<void(SupportFacts&)> change;
        std::vector<std::string> lines;     // whole lines the report must hold
        std::vector<std::string> absent;    // whole lines it must not hold
    };
    const Case cases[] = {
        {"healthy", [](SupportFacts&) {},
         {"== System", "launcher version: " + std::string(launcherVersion), "Windows version: 10.0 build 19045", "ANSI code page: 1252",
          "system DPI: 144 (150 % scaling)", "compatibility layer: no",
          "installation folder: C:\\Games\\Quellmark Vantorel",
          "as the build tools see it: the same (every character fits ANSI code page 1252)", "folder-name check: passes",
          "exists: yes", "size: 4816896 bytes, expected 4816896 bytes", "SHA-256: matches (3fe49ada0bd8...)",
          "finding: the supported disc image", "recompiler/quorrix-game.exe: matches", "summary: 2 of 2 match",
          "game program: C:\\Games\\Quellmark Vantorel\\game\\QuellmarkVantorel.exe: present",
          "build stamp: C:\\Games\\Quellmark Vantorel\\game\\build-stamp.json: version 1.0.0-rc.2, built "
          "2024-05-01T11:00:00Z (UTC)",
          "built for this launcher: yes", "cache/kqtr-04170/kernel.dll: matches", "summary: 1 of 1 match",
          "error line: none", "All of it:", "    build finished in 41 s", "game log: C:\\logs\\game-last.log: not found",
          "launcher.ini: C:\\g\\launcher.ini, 23 bytes", "    [settings]", "    window_mode = 1",
          "PSX_CPU_OVERCLOCK=300", "installation: C:\\Games: 5.0 GB free (5368709120 bytes)",
          "user data: C:\\Users: unknown"},
         {}},
        {"under a compatibility layer", [](SupportFacts& f) { f.system.compatibilityLayer = "8.0"; },
         {"compatibility layer: yes (8.0)"}, {"compatibility layer: no"}},
        {"short form", [](SupportFacts& f) { f.folders.toolForm = std::filesystem::path(L"C:\\GAMES\\____~TDA"); },
         {"as the build tools see it: C:\\GAMES\\____~TDA (its short form: the name has characters outside ANSI "
          "code page 1252)",
          "folder-name check: passes"},
         {}},
        {"no usable folder form", [](SupportFacts& f) { f.folders.toolForm = std::nullopt; },
         {"as the build tools see it: no usable form (the name has characters outside ANSI code page 1252 and no "
          "short form that fits it)",
          "folder-name check: fails; a build stops with \"The installation folder name contains characters the build "
          "tools cannot use. Install into a folder such as C:\\Games\\Quellmark Vantorel.\""},
         {"folder-name check: passes"}},
        {"disc missing", [](SupportFacts& f) { f.disc.found = {}; },
         {"exists: no",
          "finding: missing: there is no disc image at this place; run Setup again and select your image"},
         {"exists: yes"}},
        {"disc one byte too long", [](SupportFacts& f) { f.disc.found = {DiscFinding::WrongSize, 4816897, "", ""}; },
         {"size: 4816897 bytes, expected 4816896 bytes (1 byte too long)", "SHA-256: not compared, the size differs already",
          "finding: wrong size: not a raw (2352-byte sector) dump of the supported disc, or a cut copy"},
         {}},
        {"disc one sector too short", [](SupportFacts& f) { f.disc.found = {DiscFinding::WrongSize, 4814544, "", ""}; },
         {"size: 4814544 bytes, expected 4816896 bytes (2352 bytes too short)"}, {}},
        {"disc with other content",
         [](SupportFacts& f) { f.disc.found = {DiscFinding::OtherContent, 4816896, std::string(64, 'a'), ""}; },
         {"SHA-256: differs (found aaaaaaaaaaaa..., expected 3fe49ada0bd8...)",
          "finding: other content: the size is right, the content is not (a damaged copy or another disc)"},
         {}},
        {"disc locked",
         [](SupportFacts& f) { f.disc.found = {DiscFinding::Unreadable, 0, "", "Cannot open C:\\disc.bin"}; },
         {"exists: yes", "finding: unreadable: Cannot open C:\\disc.bin"}, {"size: 0 bytes, expected 4816896 bytes"}},
        {"kit files missing and changed",
         [](SupportFacts& f) {
             f.kit.files = {{"recompiler/quorrix-game.exe", FileCheck::Missing},
                            {"toolchain/bin/gcc.exe", FileCheck::Differs},
                            {"python/python.exe", FileCheck::Unreadable},
                            {"toolchain/bin/g++.exe", FileCheck::Matches}};
         },
         {"recompiler/quorrix-game.exe: missing", "toolchain/bin/gcc.exe: differs from the tested release",
          "python/python.exe: cannot be read",
          "summary: 1 of 4 match, 1 differs from the tested release, 1 missing, 1 cannot be read"},
         {}},
        // A build started while the report was written replaced a kernel file before it was hashed.
        {"kernel file replaced meanwhile",
         [](SupportFacts& f) {
             f.game.kernelFiles = {{"cache/kqtr-04170/kernel.dll", FileCheck::Replaced},
                                   {"cache/kqtr-04170/kernel_01.o", FileCheck::Matches}};
         },
         {"cache/kqtr-04170/kernel.dll: changed by a build started while this report was written",
          "summary: 1 of 2 match, 1 changed by a build started while this report was written"},
         {"cache/kqtr-04170/kernel.dll: matches"}},
        {"recipe unreadable", [](SupportFacts& f) { f.kit.recipeProblem = "Trailing data in JSON"; },
         {"recipe: C:\\Games\\Quellmark Vantorel\\kit\\recipe.json: cannot be used: Trailing data in JSON",
          "The kit's files were not checked. Run Setup again to repair the installation."},
         {"recompiler/quorrix-game.exe: matches"}},
        {"recipe without kit digests", [](SupportFacts& f) { f.kit.listsKitFiles = false; f.kit.files.clear(); },
         {"The recipe records no digests of the kit's own files; they were not checked."}, {}},
        {"not built",
         [](SupportFacts& f) {
             f.game.executablePresent = false;
             f.game.stampProblem = "not found";
             f.game.current = false;
         },
         {"game program: C:\\Games\\Quellmark Vantorel\\game\\QuellmarkVantorel.exe: missing",
          "build stamp: C:\\Games\\Quellmark Vantorel\\game\\build-stamp.json: not found",
          "built for this launcher: no, the game has to be built"},
         {"cache/kqtr-04170/kernel.dll: matches"}},
        {"failed build, cut log, bytes of another code page",
         [](SupportFacts& f) {
             f.buildLog.lines = {"$ gcc.exe -c a.c", "fehler: \xE4nderung", "ERROR Compiling a.c failed. See the build log."};
             f.buildLog.cut = true;
         },
         {"error line: ERROR Compiling a.c failed. See the build log.", "Its last 3 lines:",
          "    fehler: \xEF\xBF\xBDnderung"},
         {"error line: none", "All of it:"}},
        {"user data unknown",
         [](SupportFacts& f) {
             f.buildLog = {};
             f.gameLog = {};
             f.space[1] = {"user data", {}, std::nullopt};
         },
         {"build log: not looked for: the user-data folder cannot be located",
          "game log: not looked for: the user-data folder cannot be located",
          "user data: the folder cannot be located"},
         {}},
        {"paths below the profile, in any case, in its own lines and in the quoted log",
         [](SupportFacts& f) {
             // Zo\u00EB: the match ignores case beyond ASCII too.
             f.privateFolders = {{L"C:\\Users\\Zo\u00EB", "%USERPROFILE%"},
                                 {L"C:\\Users\\ZOE~1", "%USERPROFILE%"},
                                 {L"C:\\Users\\Zo\u00EB\\AppData\\Local", "%LOCALAPPDATA%"}};
             f.folders = {L"c:\\users\\ZO\u00CB\\Games\\Quellmark", std::filesystem::path(L"C:\\Users\\ZOE~1\\Games")};
             f.buildLog.path = L"C:\\USERS\\zo\u00EB\\appdata\\local\\QuellmarkVantorel\\logs\\build-last.log";
             f.buildLog.lines = {"$ gcc.exe -c C:\\Users\\Zo\xC3\xAB\\AppData\\Local\\Temp\\a.c",
                                 "C:\\Users\\Zo\xC3\xABlle\\x belongs to someone else", "see C:\\Users\\Zo\xC3\xAB."};
         },
         {"installation folder: %USERPROFILE%\\Games\\Quellmark",
          "as the build tools see it: %USERPROFILE%\\Games (its short form: the name has characters outside ANSI "
          "code page 1252)",
          "build log: %LOCALAPPDATA%\\QuellmarkVantorel\\logs\\build-last.log",
          "    $ gcc.exe -c %LOCALAPPDATA%\\Temp\\a.c", "    C:\\Users\\Zo\xC3\xABlle\\x belongs to someone else",
          "    see %USERPROFILE%."},
         {}},
        {"game program taken behind the stamp's back",
         [](SupportFacts& f) {
             f.game.executablePresent = false;
             f.game.current = false;
             f.game.programRemoved = true;
         },
         {"security software: the stamp says the game is built, but its program is gone: antivirus or other security "
          "software on this PC probably removed it"},
         {}},
        {"build stopped by security software, after waiting for held files",
         [](SupportFacts& f) {
             f.buildLog.lines = {"waited 1200 ms for C:\\G\\work\\link.rsp, held by another program",
                                 "waited 30 ms for C:\\G\\work\\functions.txt, held by another program",
                                 "ERROR C:\\G\\work\\QuellmarkVantorel.exe was removed: antivirus or other security "
                                 "software on this PC probably took it (a program built on this PC is new to it). "
                                 "Allow the Quellmark Vantorel installation folder in that software, then build the "
                                 "game again."};
         },
         {"security software: removed or blocked a file of the build",
          "held files: the build waited 2 times for a file another program held (lines \"waited ...\" below)"},
         {"app control: Windows' app control refused a program of the build",
          "held file: the build stopped on a file another program held"}},
        {"build stopped by app control and by a held file",
         [](SupportFacts& f) {
             f.buildLog.lines = {"ERROR Windows' app control blocked C:\\G\\game\\QuellmarkVantorel.exe (error 4551)"};
             f.gameLog.lines = {};
         },
         {"app control: Windows' app control refused a program of the build"},
         {"security software: removed or blocked a file of the build"}},
        {"build stopped on a held file",
         [](SupportFacts& f) {
             f.buildLog.lines = {"ERROR Cannot replace C:\\G\\game\\build-stamp.json: C:\\G\\game\\build-stamp.json "
                                 "is held by OneDrive.exe. A virus scan, the search indexer or a sync or backup "
                                 "program may still be reading it: wait until it is done, then try again."};
         },
         {"held file: the build stopped on a file another program held"},
         {"held files: the build waited 0 times for a file another program held (lines \"waited ...\" below)"}},
        {"oversized settings file",
         [](SupportFacts& f) { f.settingsFiles = {{"keybinds.ini", L"C:\\g\\keybinds.ini", "", 100000, "[player1]\n", true}}; },
         {"keybinds.ini: C:\\g\\keybinds.ini, 100000 bytes; its first 10 bytes only", "    [player1]"}, {}},
    };
    for (const Case& c : cases) {
        SupportFacts facts = healthy();
        c.change(facts);
        const std::string report = formatSupportReport(facts);
        const std::vector<std::string> lines = linesOf(report);
        for (const std::string& line : c.lines) EXPECT_TRUE(hasLine(lines, line)) << c.what << ": no line \"" << line << "\"\n" << report;
        for (const std::string& line : c.absent) EXPECT_FALSE(hasLine(lines, line)) << c.what << ": line \"" << line << "\"";
        EXPECT_EQ(report.find('\r'), std::string::npos) << c.what;
    }
}

// An account whose name has a space ("John Smith") has a short form of its
// folders, which the build tools see when the installation below it has a
// letter outside the ANSI code page. Real folders: the short names are the
// file system's own.
TEST(SupportReportTest, HidesTheShortFormsOfTheAccountsFolders) {
    namespace fs = std::filesystem;
    testing::TestFolder folder;
    const fs::path profile = folder / L"John Smith";
    const fs::path local = profile / L"AppData" / L"Local";
    const fs::path installation = local / L"Games" / L"Quellmark \u0141";  // not in code page 1252
    fs::create_directories(installation);
    fs::create_directories(profile / L"Documents");
    const std::vector<std::pair<fs::path, std::string>> located = {{local, "%LOCALAPPDATA%"},
                                                                   {profile, "%USERPROFILE%"}};
    std::wstring shortProfile(32768, L'\0');
    shortProfile.resize(GetShortPathNameW(profile.c_str(), shortProfile.data(), 32768));
    const std::string shortName = pathToUtf8(fs::path(shortProfile).filename());
    ASSERT_FALSE(shortName.empty());
    ASSERT_NE(shortName, "John Smith");
    const std::optional<fs::path> toolForm = toolSafeForm(installation);
    ASSERT_TRUE(toolForm && toolForm->native().starts_with(shortProfile)) << pathToUtf8(toolForm.value_or(L""));

    SupportFacts facts = healthy();
    facts.system.ansiCodePage = GetACP();
    facts.folders = {installation, toolForm};
    facts.buildLog.lines = {"$ gcc.exe -c " + pathToUtf8(*toolForm) + "\\a.c",
                            "Cannot read " + asciiLower(pathToUtf8(shortProfile)) + "\\Documents\\b.txt"};
    facts.privateFolders = privateFolderForms(located);
    const std::string report = formatSupportReport(facts);
    const std::vector<std::string> lines = linesOf(report);
    EXPECT_TRUE(hasLine(lines, "installation folder: %LOCALAPPDATA%\\Games\\Quellmark \xC5\x81")) << report;
    EXPECT_TRUE(hasLine(lines, "    Cannot read %USERPROFILE%\\Documents\\b.txt")) << report;
    for (const std::string& line : lines) {
        if (line.starts_with("as the build tools see it: ") || line.starts_with("    $ gcc.exe")) {
            EXPECT_NE(line.find("%LOCALAPPDATA%\\"), std::string::npos) << line;
        }
    }
    EXPECT_EQ(asciiLower(report).find(asciiLower(shortName)), std::string::npos) << report;
    EXPECT_EQ(asciiLower(report).find("john"), std::string::npos) << report;
}

// A folder that is a whole volume is never hidden: it would take every path on it along.
TEST(SupportReportTest, AVolumeIsNoPrivateFolder) {
    EXPECT_TRUE(privateFolderForms({{L"Z:\\", "~"}, {L"/", "~"}}).empty());
}

// The system has no room for the report's thread: nothing is written, the
// click goes on to open the folder, and no build waits for the report.
TEST(SupportReportTest, AReportWhoseThreadCannotStartHoldsNothingUp) {
    testing::TestFolder folder;
    LauncherModel model;
    model.folders = {folder.path(), folder / L"game", folder / L"user"};
    model.reportThread.refuseNextStart();
    EXPECT_NO_THROW(startSupportReportInLogs(model));
    EXPECT_FALSE(model.reportThread.joinable());
    EXPECT_FALSE(model.reportLooksAtLastBuild);
    EXPECT_FALSE(std::filesystem::exists(folder / L"user"));
}

TEST(SupportReportTest, SectionsComeInReadingOrder) {
    const std::vector<std::string> lines = linesOf(formatSupportReport(healthy()));
    std::vector<std::string> sections;
    for (const std::string& line : lines) {
        if (line.starts_with("== ")) sections.push_back(line.substr(3));
    }
    EXPECT_EQ(sections, (std::vector<std::string>{"System", "Installation folder", "Disc image", "Kit", "Built game",
                                                  "Last build", "Last game start", "Settings files",
                                                  "Game variables at the next start", "Free space"}));
    EXPECT_EQ(lines.front(), "Quellmark Vantorel support report, written 2024-05-01 12:00:00 UTC");
}

}  // namespace
}  // namespace quellmark::launcher
