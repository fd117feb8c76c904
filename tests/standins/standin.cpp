#include "tests/standins/standin.h"

#include <windows.h>

#include <utility>

#include "common/child_process.h"
#include "common/files.h"
#include "common/text.h"

namespace quellmark::standin {
namespace {

namespace fs = std::filesystem;

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Lines "<stem>.<key>=<value>" of one control file that concern this program.
void readControlFile(const fs::path& file, const std::string& stem, std::vector<std::pair<std::string, std::string>>& out) {
    std::error_code error;
    if (!fs::is_regular_file(file, error)) return;
    std::string text;
    try {
        text = readFileBytes(file);
    } catch (const std::exception&) {
        return;
    }
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = trimmed(text.substr(at, end - at));
        at = end + 1;
        const size_t equals = line.find('=');
        if (equals == std::string::npos || line.compare(0, stem.size() + 1, stem + ".") != 0) continue;
        out.emplace_back(trimmed(line.substr(stem.size() + 1, equals - stem.size() - 1)), trimmed(line.substr(equals + 1)));
    }
}

fs::path ownPath() {
    std::wstring buffer(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    buffer.resize(length);
    return buffer;
}

}  // namespace

Run::Run(int argc, wchar_t** argv) {
    if (argc == 2 && std::wstring(argv[1]) == L"--standin-linger") {
        Sleep(INFINITE);
    }
    const fs::path self = ownPath();
    folder_ = self.parent_path();
    stem_ = pathToUtf8(self.stem());
    for (int i = 0; i < argc; ++i) args_.push_back(wideToUtf8(argv[i]));

    header_ = "cmdline=" + wideToUtf8(GetCommandLineW()) + "\n";
    header_ += "cwd=" + pathToUtf8(fs::current_path()) + "\n";
    for (const std::string& arg : args_) header_ += "arg=" + arg + "\n";
    for (const std::wstring& entry : environmentEntries()) header_ += "env=" + wideToUtf8(entry) + "\n";

    readControlFile(folder_ / "standin-control.txt", stem_, control_);
    readControlFile(fs::current_path() / "standin-control.txt", stem_, control_);
    note("started", std::to_string(systemTimeNow()));
}

std::string Run::control(const std::string& key) const {
    for (const auto& [name, value] : control_) {
        if (name == key) return value;
    }
    return {};
}

int64_t Run::controlNumber(const std::string& key, int64_t fallback) const {
    const std::string value = control(key);
    try {
        return value.empty() ? fallback : std::stoll(value);
    } catch (const std::exception&) {
        return fallback;
    }
}

std::string Run::fault(const std::string& key) const {
    const std::string when = control("fault_when");
    if (!when.empty() && wideToUtf8(GetCommandLineW()).find(when) == std::string::npos) return {};
    return control(key);
}

void Run::applyToolControl() {
    if (control("linger") == "1") startLingering();
    if (const int64_t delay = controlNumber("delay_ms", 0); delay > 0) Sleep(static_cast<DWORD>(delay));
    if (const std::string unless = control("hang_unless");
        !unless.empty() && wideToUtf8(GetCommandLineW()).find(unless) == std::string::npos) {
        Sleep(INFINITE);
    }
    if (const int64_t bytes = controlNumber("output_bytes", 0); bytes > 0) {
        // Lines of 79 dots, handed over in blocks: a write per line would
        // measure the pipe's cost per call rather than the reader's drain.
        const std::string line = std::string(79, '.') + "\n";
        std::string block;
        for (int64_t done = 0; done < bytes; done += 80) {
            block += line;
            if (block.size() >= 65536) say(std::exchange(block, {}));
        }
        if (!block.empty()) say(block);
    }
    if (fault("crash") == "1") {
        say(stem_ + ": crashing as the control file asks\n");
        crash();
    }
    if (const std::string code = fault("exit_code"); !code.empty()) {
        say(stem_ + ": error: failing as the control file asks\n");
        finish(0);
        ExitProcess(static_cast<UINT>(std::stoul(code)));
    }
}

void Run::startLingering() {
    const std::wstring self = ownPath().wstring();
    std::wstring line = L"\"" + self + L"\" --standin-linger";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // Inherits this program's handles, its output pipe included, as a
    // compiler server or a stray helper would.
    if (CreateProcessW(self.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                       &info)) {
        note("linger", std::to_string(info.dwProcessId));
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
}

void Run::note(const std::string& key, const std::string& value) {
    notes_.emplace_back(key, value);
    writeTrace();
}

int Run::finish(int exitCode) {
    note("ended", std::to_string(systemTimeNow()));
    return exitCode;
}

void Run::writeTrace() const {
    // A kit installed by setup (the demo's) traces nothing: its uninstall
    // removes what it installed and what the builds made, nothing else.
    if (control("trace") == "off") return;
    std::string text = header_;
    for (const auto& [key, value] : notes_) text += key + "=" + value + "\n";
    const fs::path folder = folder_ / "trace";
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    try {
        writeFileAtomic(folder / (utf8ToWide(stem_) + L"-" + std::to_wstring(GetCurrentProcessId()) + L".txt"), text);
    } catch (const std::exception& error) {
        say(stem_ + ": cannot write the trace: " + error.what() + "\n");
    }
}

void say(const std::string& text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void crash() {
    TerminateProcess(GetCurrentProcess(), 0xC0000005u);
    ExitProcess(0xC0000005u);
}

uint64_t systemTimeNow() {
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    return (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

std::string optionValue(const std::vector<std::string>& args, const std::string& name) {
    for (size_t i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == name) return args[i + 1];
    }
    return {};
}

}  // namespace quellmark::standin
