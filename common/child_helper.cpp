// Test-only program started by the child-process tests. It runs its
// arguments as a little script, left to right:
//   out TEXT | err TEXT   write TEXT and a line feed to stdout / stderr
//   big MB                write MB mebibytes to stdout
//   sleep MS              sleep
//   grandchild MS         start a copy of itself that sleeps MS; print "grandchild <pid>"
//   env                   print every environment entry, one per line
//   stdin                 read stdin to its end and print "stdin <bytes> <ok>"
//   exit CODE             exit with CODE
#include <windows.h>

#include <string>
#include <vector>

namespace {

void writeTo(DWORD which, const std::string& bytes) {
    DWORD written = 0;
    WriteFile(GetStdHandle(which), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

std::string narrow(const std::wstring& text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::wstring command = argv[i];
        const std::wstring value = i + 1 < argc ? argv[i + 1] : L"";
        if (command == L"out" || command == L"err") {
            writeTo(command == L"out" ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE, narrow(value) + "\n");
            ++i;
        } else if (command == L"big") {
            const std::string block(1024 * 1024, 'x');
            for (int m = 0; m < _wtoi(value.c_str()); ++m) writeTo(STD_OUTPUT_HANDLE, block);
            ++i;
        } else if (command == L"sleep") {
            Sleep(static_cast<DWORD>(_wtoi(value.c_str())));
            ++i;
        } else if (command == L"grandchild") {
            wchar_t self[MAX_PATH];
            GetModuleFileNameW(nullptr, self, MAX_PATH);
            std::wstring line = L"\"" + std::wstring(self) + L"\" sleep " + value;
            STARTUPINFOW startup{};
            startup.cb = sizeof startup;
            PROCESS_INFORMATION info{};
            if (!CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                                &startup, &info)) {
                return 90;
            }
            writeTo(STD_OUTPUT_HANDLE, "grandchild " + std::to_string(info.dwProcessId) + "\n");
            CloseHandle(info.hThread);
            CloseHandle(info.hProcess);
            ++i;
        } else if (command == L"env") {
            wchar_t* block = GetEnvironmentStringsW();
            for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1) {
                writeTo(STD_OUTPUT_HANDLE, narrow(entry) + "\n");
            }
            FreeEnvironmentStringsW(block);
        } else if (command == L"stdin") {
            char buffer[4096];
            DWORD read = 0;
            size_t total = 0;
            BOOL ok = TRUE;
            while ((ok = ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &read, nullptr)) && read > 0) {
                total += read;
            }
            writeTo(STD_OUTPUT_HANDLE, "stdin " + std::to_string(total) + " " + (ok ? "ok" : "error") + "\n");
        } else if (command == L"exit") {
            return _wtoi(value.c_str());
        }
    }
    return 0;
}
