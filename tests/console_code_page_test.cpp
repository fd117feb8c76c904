// The builder and the disc import write UTF-8 to the console they run in;
// when they end, that console is back on the code page it had, so a
// player's cmd window does not stay on UTF-8 after running either of them.
// The test gives itself a console on another code page and runs each
// program in it, as cmd would.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/win_handle.h"

namespace quellmark {
namespace {

constexpr UINT westernEuropeanDos = 850;

// Runs the command line in this process's console and returns its exit code.
DWORD runInOurConsole(std::wstring commandLine) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started)) {
        ADD_FAILURE() << "cannot start " << GetLastError();
        return 1;
    }
    const UniqueHandle process(started.hProcess);
    const UniqueHandle thread(started.hThread);
    EXPECT_EQ(WaitForSingleObject(process.get(), 60000), WAIT_OBJECT_0);
    DWORD exitCode = 1;
    GetExitCodeProcess(process.get(), &exitCode);
    return exitCode;
}

TEST(ConsoleCodePageTest, TheProgramsPutTheConsolesCodePageBack) {
    if (GetConsoleOutputCP() == 0) {
        FreeConsole();
        // Under Wine a console needs a display: the tests run inside Xvfb.
        ASSERT_TRUE(AllocConsole()) << GetLastError();
    }
    // Each program ends at once on a command line it does not know.
    for (const wchar_t* program : {QUELLMARK_QUELLMARKBUILDER_EXE, QUELLMARK_QUELLMARKDISCIMPORT_EXE}) {
        SCOPED_TRACE(std::filesystem::path(program).filename().string());
        ASSERT_TRUE(SetConsoleOutputCP(westernEuropeanDos));
        EXPECT_NE(runInOurConsole(L"\"" + std::wstring(program) + L"\" --no-such-option"), 0u);
        EXPECT_EQ(GetConsoleOutputCP(), westernEuropeanDos);
    }
}

}  // namespace
}  // namespace quellmark
