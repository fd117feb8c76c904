// Test-only program started by the child-process tests. It runs its
// arguments as a little script, left to right:
//   out TEXT | err TEXT   write TEXT and a line feed to stdout / stderr
//   big MB                write MB mebibytes to stdout
//   lines N MS            write N numbered lines ("line <n>") to stdout, one every MS ms
//   sleep MS              sleep
//   grandchild MS         start a copy of itself that sleeps MS; print "grandchild <pid>"
//   env                   print every environment entry, one per line
//   stdin                 read stdin to its end and print "stdin <bytes> <ok>"
//   console               print "console none" or "console title <its console's title>"
//   console-child         give its console a title of its own, print "console …" and
//                         start a copy of itself through the common code, which prints its own
//   exit CODE             exit with CODE
#include <windows.h>

#include <string>
#include <vector>

#include "common/child_process.h"
#include "common/child_process_set.h"
#include "common/text.h"
#include "common/win_handle.h"

namespace {

using namespace quellmark;

void writeTo(DWORD which, const std::string& bytes) {
    DWORD written = 0;
    WriteFile(GetStdHandle(which), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// Which console this process has: none, or the one whose title it prints.
std::string consoleTitle() {
    if (GetConsoleCP() == 0) return "none";
    std::wstring title(1024, L'\0');
    title.resize(GetConsoleTitleW(title.data(), static_cast<DWORD>(title.size())));
    return "title " + wideToUtf8(title);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::wstring command = argv[i];
        const std::wstring value = i + 1 < argc ? argv[i + 1] : L"";
        if (command == L"out" || command == L"err") {
            writeTo(command == L"out" ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE, wideToUtf8(value) + "\n");
            ++i;
        } else if (command == L"big") {
            const std::string block(1024 * 1024, 'x');
            for (int m = 0; m < _wtoi(value.c_str()); ++m) writeTo(STD_OUTPUT_HANDLE, block);
            ++i;
        } else if (command == L"lines" && i + 2 < argc) {
            const int every = _wtoi(argv[i + 2]);
            for (int n = 1; n <= _wtoi(value.c_str()); ++n) {
                writeTo(STD_OUTPUT_HANDLE, "line " + std::to_string(n) + "\n");
                Sleep(static_cast<DWORD>(every));
            }
            i += 2;
        } else if (command == L"sleep") {
            Sleep(static_cast<DWORD>(_wtoi(value.c_str())));
            ++i;
        } else if (command == L"grandchild") {
            wchar_t self[MAX_PATH];
            GetModuleFileNameW(nullptr, self, MAX_PATH);
            std::wstring line = buildCommandLine({self, L"sleep", value});
            STARTUPINFOW startup{};
            startup.cb = sizeof startup;
            PROCESS_INFORMATION info{};
            if (!CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                                &startup, &info)) {
                return 90;
            }
            const UniqueHandle thread(info.hThread);
            const UniqueHandle process(info.hProcess);
            writeTo(STD_OUTPUT_HANDLE, "grandchild " + std::to_string(info.dwProcessId) + "\n");
            ++i;
        } else if (command == L"env") {
            for (const std::wstring& entry : environmentEntries()) writeTo(STD_OUTPUT_HANDLE, wideToUtf8(entry) + "\n");
        } else if (command == L"stdin") {
            char buffer[4096];
            DWORD read = 0;
            size_t total = 0;
            BOOL ok = TRUE;
            while ((ok = ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &read, nullptr)) && read > 0) {
                total += read;
            }
            writeTo(STD_OUTPUT_HANDLE, "stdin " + std::to_string(total) + " " + (ok ? "ok" : "error") + "\n");
        } else if (command == L"console") {
            writeTo(STD_OUTPUT_HANDLE, "console " + consoleTitle() + "\n");
        } else if (command == L"console-child") {
            SetConsoleTitleW((L"child-helper-" + std::to_wstring(GetCurrentProcessId())).c_str());
            writeTo(STD_OUTPUT_HANDLE, "console " + consoleTitle() + "\n");
            wchar_t self[MAX_PATH];
            GetModuleFileNameW(nullptr, self, MAX_PATH);
            writeTo(STD_OUTPUT_HANDLE, runChild({self, L"console"}, L"", L"", 0, 20).output);
        } else if (command == L"exit") {
            return _wtoi(value.c_str());
        }
    }
    return 0;
}
