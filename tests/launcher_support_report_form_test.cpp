// Runs the real QuellmarkLauncher.exe --support-report in kit installations
// damaged the ways players' installations get damaged, and reads what the
// report says about each.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <sstream>

#include "common/files.h"
#include "common/json.h"
#include "common/locations.h"
#include "common/sha256.h"
#include "common/text.h"
#include "common/tool_path.h"
#include "common/win_handle.h"
#include "tests/support/kit.h"
#include "tests/support/process_run.h"
#include "tests/support/test_folder.h"
#include "tests/support/text_lines.h"
#include "tests/support/traces.h"

namespace quellmark {
namespace {

namespace fs = std::filesystem;
using testing::hasLine;
using testing::KitInfo;
using testing::linesOf;
using testing::TestFolder;

// Builds a kit installation at root with the real launcher in it, so that runReport can start the
// copy that lies there. With prebuilt false the game's program and its build stamp are left out,
// which the "not built yet" case needs.
KitInfo installation(const fs::path& root, bool prebuilt = true) {
    testing::KitOptions options;
    options.prebuilt = prebuilt;
    options.launcherExe = QUELLMARK_QUELLMARKLAUNCHER_EXE;
    return testing::writeKit(root, options);
}

// Runs the installation's own launcher to its end and returns its exit code. A run over 60 seconds
// comes back as 0xFFFFFFFF, which no test here expects, so a hanging launcher fails the comparison
// instead of passing for a refusal. The folder matters where a report is named by a relative path,
// and the environment changes reach just this one run.
DWORD runReport(const KitInfo& kit, const ArgumentList& arguments, const fs::path& folder = {},
                const EnvironmentChanges& environment = {}) {
    // The program is named by its full path, so the right copy starts whatever folder is handed
    // over below.
    ArgumentList command{(kit.root / L"QuellmarkLauncher.exe").wstring(), L"--support-report"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const testing::ProcessResult result = testing::runCaptured(command, environment, folder.wstring(), 60000);
    return result.timedOut ? 0xFFFFFFFF : result.exitCode;
}

// A path as the report shows it: below the local application data folder or
// the profile (where the test folders are), that folder reads as its variable.
std::string shown(const fs::path& path) {
    const std::string text = pathToUtf8(path);
    // The order matters: the local application data folder normally lies inside the profile, so
    // with the profile first a path there would come out as %USERPROFILE%\AppData\Local\... and
    // never as %LOCALAPPDATA%.
    for (const auto& [folder, variable] : {std::pair{localAppDataFolder(), "%LOCALAPPDATA%"},
                                           std::pair{profileFolder(), "%USERPROFILE%"}}) {
        const std::string prefix = pathToUtf8(folder) + "\\";
        if (text.starts_with(prefix)) return variable + text.substr(prefix.size() - 1);
    }
    // Reached by a path outside both folders, and by one that is exactly one of them, since that
    // has no closing backslash to match.
    return text;
}

// Counts the files listed in the installation's recipe, not those on the disk, so a removed tool
// still counts. It needs a recipe that parses; the case that damages the recipe must not call it.
size_t kitFileCount(const KitInfo& kit) {
    return member(member(parseJsonDocument(readFileBytes(kit.recipePath)), "kit"), "files").members.size();
}

// Changes size and content together: the file is rewritten whole with one more byte at its end.
void appendByte(const fs::path& file) { writeFileAtomic(file, readFileBytes(file) + "Q"); }

// Walks a table of damages. Each case gets an installation of its own, is damaged, reported on,
// and then compared with whole lines of the report, so one damage can't colour the result of the
// next.
TEST(SupportReportFormTest, StatesWhatIsWrongWithTheInstallation) {
    struct Case {
        const char* what;
        // Names the installation folder and, with ".txt" added, the report file. It has to be
        // unique in the table, as all cases share one test folder.
        const wchar_t* folder;
        bool prebuilt;
        // Runs after the installation is written and before the launcher starts.
        std::function<void(const KitInfo&)> damage;
        // Called after the damage and the report, so it can read sizes and hashes from the damaged
        // files, while the fields of KitInfo still hold the values of the undamaged ones.
        std::function<std::vector<std::string>(const KitInfo&)> lines;  // whole lines the report must hold
    };
    const auto nothing = [](const KitInfo&) {};
    const Case cases[] = {
        {"good installation", L"good", true, nothing,
         [](const KitInfo& kit) {
             // The same count stands on both sides of "of": a good installation has nothing
             // missing and nothing changed.
             const size_t files = kitFileCount(kit);
             return std::vector<std::string>{
                 "installation folder: " + shown(kit.root), "folder-name check: passes",
                 "exists: yes", "SHA-256: matches (" + kit.discSha256.substr(0, 12) + "...)",
                 "finding: the supported disc image",
                 "summary: " + std::to_string(files) + " of " + std::to_string(files) + " match",
                 "built for this launcher: yes",
                 "summary: " + std::to_string(kit.kernelFiles.size()) + " of " +
                     std::to_string(kit.kernelFiles.size()) + " match"};
         }},
        {"missing disc", L"nodisc", true, [](const KitInfo& kit) { fs::remove(kit.discImage); },
         [](const KitInfo&) {
             return std::vector<std::string>{
                 "exists: no", "finding: missing: there is no disc image at this place; run Setup again and select "
                               "your image"};
         }},
        {"disc one byte too long", L"long", true, [](const KitInfo& kit) { appendByte(kit.discImage); },
         [](const KitInfo& kit) {
             // kit.discSize is still the size from before the extra byte, hence the + 1 for the
             // size found. A wrong size settles the matter, and the report must say that no hash
             // was compared.
             return std::vector<std::string>{
                 "size: " + std::to_string(kit.discSize + 1) + " bytes, expected " + std::to_string(kit.discSize) +
                     " bytes (1 byte too long)",
                 "SHA-256: not compared, the size differs already",
                 "finding: wrong size: not a raw (2352-byte sector) dump of the supported disc, or a cut copy"};
         }},
        {"disc with other content", L"other", true,
         [](const KitInfo& kit) {
             std::string image = readFileBytes(kit.discImage);
             // Flips the lowest bit of the middle byte. The size stays right, so the size check
             // passes and just the hash can tell the difference.
             image[image.size() / 2] ^= 0x01;
             writeFileAtomic(kit.discImage, image);
         },
         [](const KitInfo& kit) {
             // Hashes the altered image as it lies there now; kit.discSha256 is still the hash of
             // the good one. The report shows the first 12 digits of both.
             const std::string found = sha256File(kit.discImage, {});
             return std::vector<std::string>{
                 "SHA-256: differs (found " + found.substr(0, 12) + "..., expected " + kit.discSha256.substr(0, 12) +
                     "...)",
                 "finding: other content: the size is right, the content is not (a damaged copy or another disc)"};
         }},
        {"kit tool removed", L"removed", true,
         [](const KitInfo& kit) { fs::remove(kit.root / L"kit" / L"recompiler" / L"quorrix-game.exe"); },
         [](const KitInfo& kit) {
             // The recipe still lists the removed tool, so with n files listed the summary has to
             // read "n - 1 of n match, 1 missing".
             const size_t files = kitFileCount(kit);
             return std::vector<std::string>{
                 "recompiler/quorrix-game.exe: missing",
                 "summary: " + std::to_string(files - 1) + " of " + std::to_string(files) + " match, 1 missing"};
         }},
        {"kit tool changed", L"changed", true,
         [](const KitInfo& kit) { appendByte(kit.root / L"kit" / L"toolchain" / L"bin" / L"gcc.exe"); },
         [](const KitInfo&) {
             // The second line shows that a changed gcc.exe is not held against its neighbour in
             // the same folder.
             return std::vector<std::string>{"toolchain/bin/gcc.exe: differs from the tested release",
                                             "toolchain/bin/g++.exe: matches"};
         }},
        {"recipe damaged", L"recipe", true, [](const KitInfo& kit) { writeFileAtomic(kit.recipePath, "{\"version\""); },
         [](const KitInfo& kit) {
             // A recipe cut off after its first key is no complete JSON, so the kit's files can't
             // be compared. The sections on the disc and the game must still be there: one
             // unreadable file may not end the report early.
             return std::vector<std::string>{
                 "The kit's files were not checked. Run Setup again to repair the installation.",
                 "finding: the supported disc image", "game program: " + shown(kit.root) +
                                                          "\\game\\QuellmarkVantorel.exe: present"};
         }},
        {"kernel file of the build removed", L"kernel", true,
         [](const KitInfo& kit) {
             // The build stamp stays as it is. A lost cache file is therefore reported by its name
             // while the build still counts as made for this launcher.
             fs::remove(kit.root / L"game" / L"cache" / utf8ToWide(kit.cacheDir) / utf8ToWide(kit.kernelFiles.front()));
         },
         [](const KitInfo& kit) {
             return std::vector<std::string>{"cache/" + kit.cacheDir + "/" + kit.kernelFiles.front() + ": missing",
                                             "built for this launcher: yes"};
         }},
        {"not built yet", L"unbuilt", false, nothing,
         [](const KitInfo& kit) {
             return std::vector<std::string>{
                 "game program: " + shown(kit.root) + "\\game\\QuellmarkVantorel.exe: missing",
                 "build stamp: " + shown(kit.root) + "\\game\\build-stamp.json: not found",
                 "built for this launcher: no, the game has to be built"};
         }},
        {"folder named in Japanese", L"\u30AF\u30A8\u30EB\u30DE\u30FC\u30AF", true, nothing,
         [](const KitInfo& kit) {
             // Outside the ANSI code page of this system: the tools get the short form.
             const auto form = toolSafeForm(kit.root);
             // EXPECT and not ASSERT, because ASSERT returns without a value and can't stand in a
             // lambda that returns lines. Without a short form, value_or below lets the case go on
             // and fail by the missing line as well.
             EXPECT_TRUE(form && *form != kit.root);
             return std::vector<std::string>{
                 "as the build tools see it: " + shown(form.value_or(fs::path())) +
                     " (its short form: the name has characters outside ANSI code page " + std::to_string(GetACP()) +
                     ")",
                 "folder-name check: passes", "finding: the supported disc image"};
         }},
    };
    TestFolder folder;
    for (const Case& c : cases) {
        const KitInfo kit = installation(folder / c.folder, c.prebuilt);
        c.damage(kit);
        // Lies beside the installation, not in it, so the report adds nothing to the folder it
        // describes.
        const fs::path report = folder / (std::wstring(c.folder) + L".txt");
        // Ends the whole test on a failure, as there would be no report to read the lines from.
        ASSERT_EQ(runReport(kit, {report.wstring()}), 0u) << c.what;
        const std::vector<std::string> lines = linesOf(readFileBytes(report));
        for (const std::string& line : c.lines(kit)) {
            EXPECT_TRUE(hasLine(lines, line)) << c.what << ": no line \"" << line << "\"\n" << readFileBytes(report);
        }
        // Only facts are gathered: no build started, no game.
        EXPECT_FALSE(fs::exists(kit.root / L"work")) << c.what;
        EXPECT_TRUE(testing::readTraces(testing::programFolder(kit.root, "QuellmarkVantorel"), "QuellmarkVantorel").empty())
            << c.what;
    }
}

// The logs live in the user-data folder, which this test shares with the
// prefix; what was there before is put back.
class SavedFile {
public:
    // Has to be made before the test writes the file, or it would save the test's own text.
    // existed_ is read from path_ and not from the parameter, which has been moved from by then.
    explicit SavedFile(fs::path path) : path_(std::move(path)), existed_(fs::exists(path_)) {
        if (existed_) bytes_ = readFileBytes(path_);
    }
    // Not copyable: a second owner would put the file back, or remove it, while the first one's
    // test still uses it.
    SavedFile(const SavedFile&) = delete;
    SavedFile& operator=(const SavedFile&) = delete;
    // Also runs when an ASSERT leaves the test early. A file that was not there before is removed
    // again; the error code keeps a failed removal from throwing out of the destructor.
    ~SavedFile() {
        std::error_code ignored;
        if (existed_) {
            writeFileAtomic(path_, bytes_);
        } else {
            fs::remove(path_, ignored);
        }
    }

private:
    // Must stay declared before existed_: members are initialised in the order of their
    // declaration, and existed_ asks about this path.
    fs::path path_;
    bool existed_;
    std::string bytes_;
};

// Plants two logs, a settings file and a private variable, then checks what the report quotes from
// them and what it leaves out.
TEST(SupportReportFormTest, ShowsTheEndOfTheLogsTheSettingsAndOnlyTheGamesVariables) {
    TestFolder folder;
    const KitInfo kit = installation(folder / L"install");
    const fs::path logs = userDataFolder() / L"logs";
    SavedFile buildLog(logs / L"build-last.log");
    SavedFile gameLog(logs / L"game-last.log");
    std::string build;
    for (int i = 1; i <= 100; ++i) build += "line " + std::to_string(i) + "\r\n";
    build += "ERROR The recompiler is missing: quorrix-game.exe\r\n";
    writeFileAtomic(logs / L"build-last.log", build);
    writeFileAtomic(logs / L"game-last.log", "game says hello\nstarted headless\n");
    // 29 bytes with both line ends. The report gives the size of the file as it lies there,
    // although it quotes the text without the carriage returns.
    const std::string settings = "[settings]\r\noverclock = 400\r\n";
    writeFileAtomic(kit.root / L"game" / L"launcher.ini", settings);

    const fs::path report = folder / L"report.txt";
    // The variable is none of the game's, so neither it nor its value has a place in the report.
    ASSERT_EQ(runReport(kit, {report.wstring()}, {}, {{L"QV_PRIVATE_NOTE", L"do-not-share-7f3a"}}), 0u);
    const std::string text = readFileBytes(report);
    const std::vector<std::string> lines = linesOf(text);
    // Quoted text is indented by four spaces, which tells it from the report's own lines.
    // PSX_CPU_OVERCLOCK=400 follows from the launcher.ini written above, so the report shows what
    // the game would be given.
    const std::vector<std::string> expected = {
        "error line: ERROR The recompiler is missing: quorrix-game.exe",
        "Its last 60 lines:",
        "    line 42",
        "    line 100",
        "    ERROR The recompiler is missing: quorrix-game.exe",
        "    game says hello",
        "    started headless",
        "launcher.ini: " + shown(kit.root) + "\\game\\launcher.ini, " + std::to_string(settings.size()) + " bytes",
        "    overclock = 400",
        "PSX_CPU_OVERCLOCK=400",
        "settings.toml: " + shown(kit.root) + "\\game\\settings.toml: not found",
    };
    for (const std::string& line : expected) {
        EXPECT_TRUE(hasLine(lines, line)) << "no line \"" << line << "\"\n" << text;
    }
    EXPECT_FALSE(hasLine(lines, "    line 41"));
    // The prefix's Windows, as ctest sets it up: 10.0, or 6.1 in the prefix
    // left as Wine makes it.
    const char* windows = std::getenv("TEST_WINDOWS_VERSION");
    const std::string version = "Windows version: " + std::string(windows ? windows : "10.0") + " build ";
    // Just the start of the line is compared, since the build number after it depends on the
    // system.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(version); }))
        << "no line starting \"" << version << "\"\n" << text;
    // Searched in the whole text and not line by line, so the value is found wherever it might
    // stand.
    EXPECT_EQ(text.find("do-not-share-7f3a"), std::string::npos);
    // The log and the settings were written with \r\n; none of their carriage returns may come
    // through with the quotes.
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

// The account's name is the last part of the profile folder (C:\users\<name>).
// The installation lies below it (the test folder is in the user's temporary
// folder) and the quoted build log names paths below it, in other cases.
TEST(SupportReportFormTest, ShowsNoTraceOfTheAccountsName) {
    TestFolder folder;
    const KitInfo kit = installation(folder / L"install");
    const fs::path logs = userDataFolder() / L"logs";
    SavedFile buildLog(logs / L"build-last.log");
    const std::string profile = pathToUtf8(profileFolder());
    // Lower-cased like the text it is looked for in, so no spelling of the name slips past.
    const std::string account = asciiLower(pathToUtf8(profileFolder().filename()));
    // An empty name would equal the empty word between two separators in a row and make the scan
    // below report a find.
    ASSERT_FALSE(account.empty());
    // One path is lower-cased and the other kept as Windows gives it: the launcher has to
    // recognise both, and to leave what follows the folder unchanged.
    writeFileAtomic(logs / L"build-last.log", "$ gcc.exe -c " + asciiLower(pathToUtf8(localAppDataFolder())) +
                                                  "\\QuellmarkVantorel" +
                                                  "\\work\\a.c\r\nCannot read " + profile + "\\Documents\\b.txt\r\n");

    const fs::path report = folder / L"report.txt";
    ASSERT_EQ(runReport(kit, {report.wstring()}), 0u);
    const std::string text = readFileBytes(report);
    const std::vector<std::string> lines = linesOf(text);
    EXPECT_TRUE(hasLine(lines, "    $ gcc.exe -c %LOCALAPPDATA%\\QuellmarkVantorel\\work\\a.c")) << text;
    EXPECT_TRUE(hasLine(lines, "    Cannot read %USERPROFILE%\\Documents\\b.txt")) << text;
    // No part of a path, nor any word, is the account's name.
    std::string word;
    bool named = false;
    // The added line end closes the last word, which would otherwise never be compared.
    for (const char c : asciiLower(text) + "\n") {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '~' || static_cast<unsigned char>(c) >= 0x80) {
            word += c;
            continue;
        }
        named = named || word == account;
        word.clear();
    }
    EXPECT_FALSE(named) << "the report names the account \"" << account << "\":\n" << text;
}

// Run on Linux through a compatibility layer, the home folder there names
// the account too: as a drive path (Z:\home\<name>) and as the host's own
// path (/home/<name>), in the report's lines and in the quoted log alike.
TEST(SupportReportFormTest, ShowsNoPartOfTheLinuxHome) {
    // Room for the longest value Windows allows. The call returns the length without the closing
    // zero, or 0 if the variable is not set; the string is then empty and the test is skipped.
    std::wstring home(32768, L'\0');
    home.resize(GetEnvironmentVariableW(L"WINEHOMEDIR", home.data(), static_cast<DWORD>(home.size())));
    if (!home.starts_with(L"\\??\\")) GTEST_SKIP() << "not run through a compatibility layer";
    const fs::path driveForm = home.substr(4);
    // A home that is the root itself leaves no name to look for.
    ASSERT_TRUE(driveForm.has_relative_path());
    // relative_path drops the drive and the root, so "Z:\home\me" gives "/home/me".
    const std::string hostForm = "/" + pathToUtf8(driveForm.relative_path().generic_wstring());  // Z: is the root
    // Made below the home folder, so the installation's own path holds the name that must not
    // show.
    TestFolder folder(driveForm);
    const KitInfo kit = installation(folder / L"install");
    const std::string below = pathToUtf8(kit.root.lexically_relative(driveForm));
    const fs::path logs = userDataFolder() / L"logs";
    SavedFile buildLog(logs / L"build-last.log");
    // The home folder stands in the log in both forms. The part after it keeps its backslashes
    // even in the second one, as just the home folder is to be replaced.
    writeFileAtomic(logs / L"build-last.log", "$ gcc.exe -c " + pathToUtf8(kit.root) + "\\work\\a.c\r\nseen as " +
                                                  hostForm + "/" + below + "/kit\r\n");

    const fs::path report = folder / L"report.txt";
    ASSERT_EQ(runReport(kit, {report.wstring()}), 0u);
    const std::string text = readFileBytes(report);
    const std::vector<std::string> lines = linesOf(text);
    EXPECT_TRUE(hasLine(lines, "installation folder: ~\\" + below)) << text;
    EXPECT_TRUE(hasLine(lines, "    $ gcc.exe -c ~\\" + below + "\\work\\a.c")) << text;
    EXPECT_TRUE(hasLine(lines, "    seen as ~/" + below + "/kit")) << text;
    EXPECT_EQ(asciiLower(text).find(asciiLower(pathToUtf8(driveForm))), std::string::npos) << text;
    // Looked for with its slash, as the start of a path below it, and in its exact case, as Linux
    // tells the cases apart.
    EXPECT_EQ(text.find(hostForm + "/"), std::string::npos) << text;
}

// Exit codes: 0 for a report written, 2 for one that could not be, 3 for a wrong number of files.
// What lay at the place before a failure must still be there after it.
TEST(SupportReportFormTest, WrittenWholeOrNotAtAll) {
    TestFolder folder;
    const KitInfo kit = installation(folder / L"install");

    // A relative name is taken in the current folder; an earlier report is replaced.
    writeFileAtomic(folder / L"report.txt", "an older report");
    EXPECT_EQ(runReport(kit, {L"report.txt"}, folder.path()), 0u);
    EXPECT_TRUE(readFileBytes(folder / L"report.txt").starts_with("Quellmark Vantorel support report"));
    // Nothing half-written may stay beside the finished report.
    EXPECT_FALSE(fs::exists(folder / L"report.txt.tmp"));

    // A missing folder is not created.
    EXPECT_EQ(runReport(kit, {(folder / L"no such folder" / L"report.txt").wstring()}), 2u);
    EXPECT_FALSE(fs::exists(folder / L"no such folder"));
    // A folder in the report's place.
    fs::create_directories(folder / L"taken");
    EXPECT_EQ(runReport(kit, {(folder / L"taken").wstring()}), 2u);
    EXPECT_TRUE(fs::is_directory(folder / L"taken"));

    // A report held open by another program stays as it was.
    {
        // Share mode 0 keeps other programs from opening or replacing the file while the handle
        // lives. The block ends before the file is read again, because this process would be shut
        // out too.
        UniqueHandle held(CreateFileW((folder / L"report.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held);
        EXPECT_EQ(runReport(kit, {(folder / L"report.txt").wstring()}), 2u);
    }
    EXPECT_TRUE(readFileBytes(folder / L"report.txt").starts_with("Quellmark Vantorel support report"));

    // The form takes exactly one file.
    EXPECT_EQ(runReport(kit, {}), 3u);
    // Two names are refused as a whole; the first is not written either, as the next line checks.
    EXPECT_EQ(runReport(kit, {(folder / L"a.txt").wstring(), L"extra"}), 3u);
    EXPECT_FALSE(fs::exists(folder / L"a.txt"));
}

}  // namespace
}  // namespace quellmark
