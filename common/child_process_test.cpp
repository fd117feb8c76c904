#include "common/child_process.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <sstream>

#include "common/files.h"
#include "common/text.h"
#include "common/win_handle.h"
#include "tests/support/error_message.h"
#include "tests/support/process_run.h"
#include "tests/support/test_folder.h"

namespace quellmark {
namespace {

using testing::errorMessage;
using testing::grandchildPid;
using testing::processIsRunning;
using testing::TestFolder;
namespace fs = std::filesystem;

const std::wstring helper = QUELLMARK_CHILD_HELPER_EXE;

// Runs the helper to its end and returns everything it wrote.
std::string runHelper(ChildProcess& child, const ArgumentList& script, const std::wstring& environment = L"") {
    ArgumentList arguments{helper};
    arguments.insert(arguments.end(), script.begin(), script.end());
    child.start(arguments, L"", environment, true, 0);
    std::string output;
    while (WaitForSingleObject(child.process(), 20) == WAIT_TIMEOUT) output += child.readAvailable();
    return output + child.readAvailable();
}

DWORD exitCodeOf(const ChildProcess& child) {
    DWORD code = 1;
    GetExitCodeProcess(child.process(), &code);
    return code;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

TEST(QuoteTest, QuotesTheWayTheRuntimeSplits) {
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"C:\\Games\\work", L"C:\\Games\\work"},
        {L"C:\\My Games\\", L"\"C:\\My Games\\\\\""},
        {L"a\"b", L"\"a\\\"b\""},
        {L"", L"\"\""},
        {L"a\\\\\"b c", L"\"a\\\\\\\\\\\"b c\""},
        {L"tab\there", L"\"tab\there\""},
        {L"a\\b c", L"\"a\\b c\""},
    };
    for (const auto& [argument, quoted] : cases) EXPECT_EQ(quoteArgument(argument), quoted) << wideToUtf8(argument);
    EXPECT_EQ(buildCommandLine({}), L"");
    EXPECT_EQ(buildCommandLine({L"C:\\My Games\\game.exe"}), L"\"C:\\My Games\\game.exe\"");
    EXPECT_EQ(buildCommandLine({L"a", L"", L"b c"}), L"a \"\" \"b c\"");
}

// The block as a list of entries.
std::vector<std::wstring> entriesOf(const std::wstring& block) {
    std::vector<std::wstring> entries;
    for (size_t at = 0; at < block.size() && block[at] != L'\0'; at = block.find(L'\0', at) + 1) {
        entries.push_back(block.c_str() + at);
    }
    return entries;
}

// Sets a variable of this process for one test and restores it afterwards.
class ScopedVariable {
public:
    ScopedVariable(const wchar_t* name, const wchar_t* value) : name_(name) {
        wchar_t old[32768];
        const DWORD length = GetEnvironmentVariableW(name, old, 32768);
        if (length > 0 && length < 32768) old_ = std::wstring(old, length);
        SetEnvironmentVariableW(name, value);
    }
    ~ScopedVariable() { SetEnvironmentVariableW(name_.c_str(), old_ ? old_->c_str() : nullptr); }

private:
    std::wstring name_;
    std::optional<std::wstring> old_;
};

TEST(EnvironmentTest, BlockIsSortedWithChangesApplied) {
    ScopedVariable path(L"Path", L"X");
    ScopedVariable temp(L"Temp", L"C:\\temp");
    ScopedVariable psx(L"psx_fast_forward_speed", L"8");
    ScopedVariable quellmark(L"Quellmark_Mouse_Sens", L"1");
    ScopedVariable keep(L"QV_KEEP", L"kept");
    const std::wstring block = buildEnvironmentBlock(
        {{L"PATH", L"Y"}, {L"TEMP", L""}, {L"PSX_CPU_OVERCLOCK", L"300"}, {L"Zeta", L"1"}, {L"zeta", L"2"}}, true);
    ASSERT_GE(block.size(), 2u);
    EXPECT_EQ(block.substr(block.size() - 2), std::wstring(2, L'\0'));
    const auto entries = entriesOf(block);
    std::set<std::wstring> set(entries.begin(), entries.end());
    EXPECT_TRUE(set.count(L"PATH=Y"));
    EXPECT_FALSE(set.count(L"Path=X"));
    EXPECT_TRUE(set.count(L"PSX_CPU_OVERCLOCK=300"));
    EXPECT_TRUE(set.count(L"QV_KEEP=kept"));
    EXPECT_TRUE(set.count(L"zeta=2"));
    EXPECT_FALSE(set.count(L"Zeta=1"));
    for (const auto& entry : entries) {
        EXPECT_NE(entry.rfind(L"Temp=", 0), 0u);
        EXPECT_NE(entry.rfind(L"psx_", 0), 0u);
        EXPECT_NE(entry.rfind(L"Quellmark_", 0), 0u);
    }
    for (size_t i = 1; i < entries.size(); ++i) {
        auto key = [](std::wstring e) {
            e = e.substr(0, e.find(L'=', 1));
            CharUpperBuffW(e.data(), static_cast<DWORD>(e.size()));
            return e;
        };
        EXPECT_LT(key(entries[i - 1]), key(entries[i]));
    }
    // Without dropping, the inherited game variables stay.
    const auto kept = entriesOf(buildEnvironmentBlock({}, false));
    EXPECT_TRUE(std::set<std::wstring>(kept.begin(), kept.end()).count(L"psx_fast_forward_speed=8"));
}

TEST(EnvironmentTest, ChildSeesExactlyTheBlock) {
    ScopedVariable drive(L"=Q:", L"Q:\\folder");
    ScopedVariable sdl(L"SDL_AUDIODRIVER", L"pulse");
    const std::wstring block = buildEnvironmentBlock({{L"QV_CHILD", L"value \xE9"}}, true);
    ChildProcess child;
    const auto seen = lines(runHelper(child, {L"env"}, block));
    const auto expected = entriesOf(block);
    std::vector<std::string> expectedUtf8;
    for (const auto& entry : expected) expectedUtf8.push_back(wideToUtf8(entry));
    // Compared as sets: the block's order is checked above, and Wine moves
    // SystemDrive and SystemRoot to the end of a child's environment.
    EXPECT_EQ(std::multiset<std::string>(seen.begin(), seen.end()),
              std::multiset<std::string>(expectedUtf8.begin(), expectedUtf8.end()));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(expected.front(), L"=Q:=Q:\\folder");  // "=" entries survive and sort first
    EXPECT_NE(std::find(seen.begin(), seen.end(), "QV_CHILD=value \xC3\xA9"), seen.end());
    for (const auto& line : seen) EXPECT_NE(line.rfind("SDL_", 0), 0u) << line;
}

TEST(ChildProcessTest, MergesOutputAndGivesNullInput) {
    ChildProcess child;
    const std::string output = runHelper(child, {L"out", L"one", L"err", L"two", L"stdin", L"out", L"three", L"exit", L"7"});
    EXPECT_EQ(output, "one\ntwo\nstdin 0 ok\nthree\n");
    EXPECT_EQ(exitCodeOf(child), 7u);
}

TEST(ChildProcessTest, SilentChildGivesEmptyReads) {
    ChildProcess child;
    child.start({helper, L"sleep", L"200"}, L"", L"", true, 0);
    EXPECT_EQ(child.readAvailable(), "");
    WaitForSingleObject(child.process(), 10000);
    EXPECT_EQ(child.readAvailable(), "");
    ChildProcess uncaptured;
    uncaptured.start({helper, L"out", L"ignored"}, L"", L"", false, 0);
    EXPECT_EQ(uncaptured.output(), nullptr);
    EXPECT_EQ(uncaptured.readAvailable(), "");
}

TEST(ChildProcessTest, LargeOutputDoesNotDeadlock) {
    ChildProcess child;
    const std::string output = runHelper(child, {L"big", L"50", L"out", L"end"});
    EXPECT_EQ(output.size(), 50u * 1024 * 1024 + 4);
    EXPECT_EQ(output.substr(output.size() - 4), "end\n");
}

TEST(ChildProcessTest, StartsInTheGivenFolder) {
    TestFolder folder;
    ChildProcess child;
    child.start({helper, L"stdin"}, folder.path().wstring(), L"", true, BELOW_NORMAL_PRIORITY_CLASS);
    WaitForSingleObject(child.process(), 10000);
    ChildProcess badFolder;
    EXPECT_NE(errorMessage([&] { badFolder.start({helper}, (folder / L"missing").wstring(), L"", true, 0); })
                  .rfind("Cannot start " + wideToUtf8(helper) + " (error ", 0),
              std::string::npos);
}

TEST(ChildProcessTest, MissingProgramReportsErrorTwo) {
    TestFolder folder;
    const auto missing = folder / L"missing.exe";
    ChildProcess child;
    EXPECT_EQ(errorMessage([&] { child.start({missing.wstring()}, L"", L"", true, 0); }),
              "Cannot start " + pathToUtf8(missing) + " (error 2)");
    EXPECT_EQ(child.process(), nullptr);
}

// A refused start is tried again only where another try can succeed. The
// system's own refusals of a missing program and of a folder in its place
// come after one call, with the same message as ever.
TEST(ChildProcessTest, AStartTheSystemRefusesIsTriedOnceWhatEverItsJob) {
    TestFolder folder;
    const UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
    const std::filesystem::path programs[] = {folder / L"missing.exe", folder.path()};
    for (const std::filesystem::path& program : programs) {
        std::vector<HANDLE> jobs;
        DWORD refusal = 0;
        const std::string message = errorMessage([&] {
            startRetryingRefusals(program.wstring(), job.get(), [&](HANDLE jobList, PROCESS_INFORMATION& info) {
                jobs.push_back(jobList);
                STARTUPINFOW startup{};
                startup.cb = sizeof startup;
                std::wstring commandLine = quoteArgument(program.wstring());
                if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                                   nullptr, nullptr, &startup, &info)) {
                    return DWORD{0};
                }
                return refusal = GetLastError();
            });
        });
        EXPECT_EQ(jobs, std::vector<HANDLE>{job.get()}) << pathToUtf8(program);
        EXPECT_NE(refusal, 0u);
        EXPECT_EQ(message, "Cannot start " + pathToUtf8(program) + " (error " + std::to_string(refusal) + ")");
    }
}

// Which refusals are tried again, and how: Wine's occasional error 1359 up
// to three times, a refused job list once more without it; the later tries
// never carry the job list.
TEST(ChildProcessTest, OnlyRefusalsAnotherTryCanOvercomeAreTriedAgain) {
    const auto job = reinterpret_cast<HANDLE>(0x1234);
    struct Case {
        std::vector<DWORD> answers;  // of the successive calls; 0 starts
        HANDLE job;
        std::vector<HANDLE> jobsSeen;
        DWORD reported;  // the error in the message, 0 when it started
    };
    const Case cases[] = {
        {{ERROR_INTERNAL_ERROR, ERROR_INTERNAL_ERROR, 0}, job, {job, nullptr, nullptr}, 0},
        {{ERROR_INTERNAL_ERROR, ERROR_INTERNAL_ERROR, ERROR_INTERNAL_ERROR}, nullptr, {nullptr, nullptr, nullptr},
         ERROR_INTERNAL_ERROR},
        {{ERROR_NOT_SUPPORTED, 0}, job, {job, nullptr}, 0},
        {{ERROR_INVALID_PARAMETER, ERROR_INVALID_PARAMETER}, job, {job, nullptr}, ERROR_INVALID_PARAMETER},
        {{ERROR_INVALID_PARAMETER}, nullptr, {nullptr}, ERROR_INVALID_PARAMETER},
        {{ERROR_BAD_EXE_FORMAT}, job, {job}, ERROR_BAD_EXE_FORMAT},
        {{ERROR_FILE_NOT_FOUND}, job, {job}, ERROR_FILE_NOT_FOUND},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        std::vector<HANDLE> jobsSeen;
        const std::string message = errorMessage([&] {
            startRetryingRefusals(L"C:\\Tools\\gcc.exe", c.job, [&](HANDLE jobList, PROCESS_INFORMATION&) {
                jobsSeen.push_back(jobList);
                return c.answers.at(jobsSeen.size() - 1);
            });
        });
        EXPECT_EQ(jobsSeen, c.jobsSeen) << i;
        const std::string expected = c.reported == 0 ? "(no error)"
                                                     : "Cannot start C:\\Tools\\gcc.exe (error " +
                                                           std::to_string(c.reported) + ")";
        EXPECT_EQ(message, expected) << i;
    }
}

// A start refused by security software or by Windows' app control says so,
// names the program and what to do; every other refusal keeps its plain
// message. The refusal comes from the one-attempt call, as the system gives it.
TEST(ChildProcessTest, RefusalsBySecuritySoftwareOrAppControlSaySo) {
    const std::string program = "C:\\Games\\Quellmark\\game\\QuellmarkVantorel.exe";
    const auto security = [&](DWORD code) {
        return "Windows did not let " + program + " start (error " + std::to_string(code) +
               "): antivirus or other security software on this PC probably blocked or removed it. Allow the "
               "Quellmark Vantorel installation folder in that software, then try again.";
    };
    const auto appControl = [&](DWORD code) {
        return "Windows' app control blocked " + program + " (error " + std::to_string(code) +
               "): Smart App Control or an application control policy starts only programs that are signed or "
               "widely known, and the game is built on your PC. Turn off Smart App Control (Windows Security, App & "
               "browser control), or ask whoever manages this PC to allow the Quellmark Vantorel installation "
               "folder, then try again.";
    };
    const auto plain = [&](DWORD code) { return "Cannot start " + program + " (error " + std::to_string(code) + ")"; };
    const std::pair<DWORD, std::string> cases[] = {
        {225, security(225)},  // ERROR_VIRUS_INFECTED
        {226, security(226)},  // ERROR_VIRUS_DELETED
        {ERROR_ACCESS_DENIED, security(ERROR_ACCESS_DENIED)},
        {4551, appControl(4551)},  // ERROR_SYSTEM_INTEGRITY_POLICY_VIOLATION
        {4556, appControl(4556)},  // ERROR_SYSTEM_INTEGRITY_REPUTATION_MALICIOUS
        {4580, appControl(4580)},  // ERROR_SYSTEM_INTEGRITY_REPUTATION_UNFRIENDLY_FILE
        {ERROR_ACCESS_DISABLED_BY_POLICY, appControl(ERROR_ACCESS_DISABLED_BY_POLICY)},
        {786, appControl(786)},  // ERROR_ACCESS_DISABLED_NO_SAFER_UI_BY_POLICY
        {ERROR_FILE_NOT_FOUND, plain(ERROR_FILE_NOT_FOUND)},
        {ERROR_BAD_EXE_FORMAT, plain(ERROR_BAD_EXE_FORMAT)},
        {4560, plain(4560)},  // past the integrity codes
    };
    for (const auto& [code, expected] : cases) {
        DWORD reported = 0;
        try {
            startRetryingRefusals(utf8ToWide(program), nullptr, [&](HANDLE, PROCESS_INFORMATION&) { return code; });
        } catch (const StartRefused& refused) {
            reported = refused.code();
            EXPECT_EQ(std::string(refused.what()), expected) << code;
        }
        EXPECT_EQ(reported, code);
    }
}

// Access denied is surely security software's work when the program is
// then gone or kept from readers; to a program that is there to read it
// may also be the folder's permissions: the message names both, security
// software first, each with what to do.
TEST(ChildProcessTest, AccessDeniedToAProgramThatIsThereNamesSecuritySoftwareAndThePermissions) {
    TestFolder folder;
    const fs::path program = folder / L"QuellmarkVantorel.exe";
    writeFileAtomic(program, "MZ");
    const auto refusal = [&] {
        try {
            startRetryingRefusals(program.wstring(), nullptr,
                                  [](HANDLE, PROCESS_INFORMATION&) { return DWORD{ERROR_ACCESS_DENIED}; });
        } catch (const StartRefused& refused) {
            return std::make_pair(refused.kind(), std::string(refused.what()));
        }
        return std::make_pair(StartRefusal::Other, std::string("(no error)"));
    };
    EXPECT_EQ(refusal(),
              std::make_pair(StartRefusal::SecurityOrPermissions,
                             "Windows did not let " + pathToUtf8(program) +
                                 " start (error 5): antivirus or other security software on this PC probably blocked "
                                 "it; if not, the permissions of its folder do not let your account run it. Allow the "
                                 "Quellmark Vantorel installation folder in that software, then try again (the "
                                 "README's section on antivirus says how). If that does not help, make sure your "
                                 "account may read and run the files in the installation folder, or install it in a "
                                 "folder of your own."));
    {
        // A scanner that keeps everyone out while it decides.
        const UniqueHandle locked(CreateFileW(program.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(locked);
        EXPECT_EQ(refusal().first, StartRefusal::Security);
    }
    fs::remove(program);
    EXPECT_EQ(refusal(), std::make_pair(StartRefusal::Security,
                                        "Windows did not let " + pathToUtf8(program) +
                                            " start (error 5): antivirus or other security software on this PC "
                                            "probably blocked or removed it. Allow the Quellmark Vantorel installation "
                                            "folder in that software, then try again."));
}

// Starts the helper so that it starts a grandchild and both sleep a minute;
// returns the grandchild's id once the helper has reported it (0 if never).
DWORD startTreeOfTwo(ChildProcess& child) {
    child.start({helper, L"grandchild", L"60000", L"sleep", L"60000"}, L"", L"", true, 0);
    std::string output;
    while (output.find('\n') == std::string::npos && WaitForSingleObject(child.process(), 20) == WAIT_TIMEOUT) {
        output += child.readAvailable();
    }
    return grandchildPid(output);
}

TEST(ChildProcessTest, TerminateEndsTheWholeTree) {
    ChildProcess child;
    const DWORD pid = startTreeOfTwo(child);
    ASSERT_NE(pid, 0u);
    EXPECT_TRUE(processIsRunning(pid));
    child.terminate();
    EXPECT_EQ(WaitForSingleObject(child.process(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(exitCodeOf(child), 1u);
    EXPECT_FALSE(processIsRunning(pid, 5000));
}

TEST(ChildProcessTest, DestructionEndsAGrandchildLeftBehind) {
    DWORD pid = 0;
    {
        ChildProcess child;
        // The child exits at once; its grandchild would keep running.
        const std::string output = runHelper(child, {L"grandchild", L"60000"});
        pid = grandchildPid(output);
        ASSERT_NE(pid, 0u) << output;
        EXPECT_TRUE(processIsRunning(pid));
    }
    EXPECT_FALSE(processIsRunning(pid, 5000));
}

TEST(ChildProcessTest, ClosingTheHandlesAloneEndsChildAndGrandchild) {
    // What happens when we die: our handles close, nothing is terminated. A
    // child that held a handle to its own job would keep the whole tree alive.
    ChildProcess child;
    const DWORD grandchild = startTreeOfTwo(child);
    ASSERT_NE(grandchild, 0u);
    const DWORD pid = GetProcessId(child.process());
    child.closeHandles();
    EXPECT_FALSE(processIsRunning(pid, 5000));
    EXPECT_FALSE(processIsRunning(grandchild, 5000));
}

}  // namespace
}  // namespace quellmark
