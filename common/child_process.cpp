#include "common/child_process.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "common/security_refusal.h"
#include "common/system_function.h"
#include "common/text.h"

namespace quellmark {
namespace {

// Environment names compare by UTF-16 code unit as unsigned numbers.
struct CodeUnitLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const {
        const size_t n = a.size() < b.size() ? a.size() : b.size();
        for (size_t i = 0; i < n; ++i) {
            const auto x = static_cast<uint16_t>(a[i]);
            const auto y = static_cast<uint16_t>(b[i]);
            if (x != y) return x < y;
        }
        return a.size() < b.size();
    }
};

bool isGameVariable(const std::wstring& upperName) {
    for (const wchar_t* prefix : {L"PSX_", L"QUELLMARK_", L"SDL_"}) {
        if (upperName.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

// One CreateProcessW; returns 0 when it started, else the error code.
DWORD tryCreateProcess(const std::wstring& program, std::wstring commandLine, DWORD flags,
                       const std::wstring& environment, const std::wstring& folder, const std::vector<HANDLE>& inherited,
                       const StandardHandles& handles, HANDLE job, PROCESS_INFORMATION& info) {
    const DWORD attributes = job != nullptr ? 2 : 1;
    SIZE_T listSize = 0;
    InitializeProcThreadAttributeList(nullptr, attributes, 0, &listSize);
    std::vector<unsigned char> listBytes(listSize);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listBytes.data());
    if (!InitializeProcThreadAttributeList(list, attributes, 0, &listSize)) return GetLastError();
    const bool handlesListed =
        UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, const_cast<HANDLE*>(inherited.data()),
                                  inherited.size() * sizeof(HANDLE), nullptr, nullptr) != FALSE;
    // Born in its job: a child that is assigned only after it was created
    // (even suspended) is left outside any job, suspended for ever, when we
    // die between the two calls.
    const bool jobListed = job != nullptr && UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_JOB_LIST, &job,
                                                                       sizeof job, nullptr, nullptr) != FALSE;
    const bool listed = handlesListed || jobListed;

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES | (handles.hidden ? STARTF_USESHOWWINDOW : 0);
    startup.StartupInfo.wShowWindow = SW_HIDE;
    startup.StartupInfo.hStdInput = handles.input;
    startup.StartupInfo.hStdOutput = handles.output;
    startup.StartupInfo.hStdError = handles.error;
    startup.lpAttributeList = listed ? list : nullptr;

    const BOOL started = CreateProcessW(
        program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
        flags | CREATE_UNICODE_ENVIRONMENT | (listed ? EXTENDED_STARTUPINFO_PRESENT : 0),
        environment.empty() ? nullptr : const_cast<wchar_t*>(environment.c_str()),
        folder.empty() ? nullptr : folder.c_str(), &startup.StartupInfo, &info);
    const DWORD error = GetLastError();
    DeleteProcThreadAttributeList(list);
    if (started) return 0;
    return error != 0 ? error : ERROR_INTERNAL_ERROR;
}

// How often a start is tried before its error is reported.
constexpr int startAttempts = 3;

// The errors CreateProcessW gives for an attribute it cannot honour: then
// the start itself may succeed without the job list.
bool refusedForTheJobList(DWORD error) { return error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_PARAMETER; }

}  // namespace

UniqueHandle openNullDevice(DWORD access) {
    return UniqueHandle(CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
}

std::wstring quoteArgument(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            quoted.append(backslashes * 2 + 1, L'\\');
        } else {
            quoted.append(backslashes, L'\\');
        }
        quoted += c;
        backslashes = 0;
    }
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

std::wstring buildCommandLine(const ArgumentList& arguments) {
    std::wstring line;
    for (const auto& argument : arguments) {
        if (!line.empty()) line += L' ';
        line += quoteArgument(argument);
    }
    return line;
}

std::vector<std::wstring> environmentEntries() {
    std::vector<std::wstring> entries;
    wchar_t* block = GetEnvironmentStringsW();
    if (block == nullptr) return entries;
    for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1) entries.emplace_back(entry);
    FreeEnvironmentStringsW(block);
    return entries;
}

std::wstring buildEnvironmentBlock(const EnvironmentChanges& changes, bool dropGameVariables) {
    const SystemFunction<decltype(CharUpperBuffW)> charUpperBuff(L"user32.dll", "CharUpperBuffW");
    const auto upperCase = [&](std::wstring text) {
        if (!text.empty()) charUpperBuff(text.data(), static_cast<DWORD>(text.size()));
        return text;
    };
    std::map<std::wstring, std::wstring, CodeUnitLess> entries;
    for (std::wstring& text : environmentEntries()) {
        const size_t equals = text.find(L'=', 1);
        if (equals == std::wstring::npos) continue;
        std::wstring key = upperCase(text.substr(0, equals));
        if (dropGameVariables && isGameVariable(key)) continue;
        entries[std::move(key)] = std::move(text);
    }
    for (const auto& [name, value] : changes) {
        if (value.empty()) {
            entries.erase(upperCase(name));
        } else {
            entries[upperCase(name)] = name + L"=" + value;
        }
    }
    std::wstring result;
    for (const auto& [key, text] : entries) {
        result += text;
        result += L'\0';
    }
    result += L'\0';
    return result;
}

ChildProcess::~ChildProcess() {
    terminate();
    closeHandles();
}

PROCESS_INFORMATION createProcessWithHandles(const std::wstring& program, std::wstring commandLine, DWORD flags,
                                             const std::wstring& environment, const std::wstring& folder,
                                             const StandardHandles& handles, HANDLE job) {
    // The child inherits exactly its standard handles: they are made
    // inheritable here, and the handle list keeps every other inheritable
    // handle of this process (another thread's pipe, a log file the C runtime
    // opened) out of it.
    std::vector<HANDLE> inherited;
    for (HANDLE handle : {handles.input, handles.output, handles.error}) {
        if (std::find(inherited.begin(), inherited.end(), handle) != inherited.end()) continue;
        SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
        inherited.push_back(handle);
    }
    return startRetryingRefusals(program, job, [&](HANDLE jobList, PROCESS_INFORMATION& info) {
        return tryCreateProcess(program, commandLine, flags, environment, folder, inherited, handles, jobList, info);
    });
}

namespace {

// Gone, or kept from every reader (a scanner's lock): what an antivirus
// leaves of a program it blocked.
bool programGoneOrLocked(const std::wstring& program) {
    const UniqueHandle file(CreateFileW(program.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, 0, nullptr));
    return !file;
}

}  // namespace

StartRefused::StartRefused(const std::wstring& program, DWORD code)
    : StartRefused(program, code, code == ERROR_ACCESS_DENIED && programGoneOrLocked(program)) {}

StartRefused::StartRefused(const std::wstring& program, DWORD code, bool programGone)
    : std::runtime_error(startRefusalMessage(wideToUtf8(program), code, programGone)),
      code_(code),
      kind_(classifyStartRefusal(code, programGone)) {}

PROCESS_INFORMATION startRetryingRefusals(const std::wstring& program, HANDLE job, const StartAttempt& attempt) {
    PROCESS_INFORMATION info{};
    DWORD error = 0;
    for (int tried = 1; tried <= startAttempts; ++tried) {
        error = attempt(job, info);
        if (error == 0) return info;
        // Wine now and then refuses a start (error 1359), with or without a
        // job list; the later tries go without the list, and the caller's
        // assignment after the suspended start puts the child in its job.
        // Any other refusal (a missing program, access denied) would only
        // be refused again.
        const bool triedAgain = error == ERROR_INTERNAL_ERROR || (job != nullptr && refusedForTheJobList(error));
        if (!triedAgain) break;
        job = nullptr;
    }
    throw StartRefused(program, error);
}

void ChildProcess::start(const ArgumentList& arguments, const std::wstring& folder, const std::wstring& environment,
                         bool captureOutput, DWORD extraFlags) {
    // Nothing is created inheritable: the child's own ends become inheritable
    // only for its start, and the job handle never does. A child holding its
    // own job's handle would keep the job open after we are gone, so closing
    // ours (or our death) would no longer end it.
    UniqueHandle childOutput;
    if (captureOutput) {
        HANDLE readEnd = nullptr;
        HANDLE writeEnd = nullptr;
        if (!CreatePipe(&readEnd, &writeEnd, nullptr, 0)) throw std::runtime_error("Cannot create pipe");
        output_.reset(readEnd);
        childOutput.reset(writeEnd);
    } else {
        childOutput = openNullDevice(GENERIC_WRITE);
    }
    UniqueHandle childInput = openNullDevice(GENERIC_READ);

    const std::wstring program = arguments.empty() ? std::wstring() : arguments.front();
    const HANDLE job = CreateJobObjectW(nullptr, nullptr);
    // No child starts without its job. That failure is the system's, not a
    // refusal of the program, and says so.
    if (job == nullptr) {
        throw std::runtime_error("Cannot start " + wideToUtf8(program) + ": Windows did not create a job object for it (error " +
                                 std::to_string(GetLastError()) + ")");
    }
    job_.reset(job);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job_.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);

    const PROCESS_INFORMATION info = createProcessWithHandles(
        program, buildCommandLine(arguments), extraFlags | consoleFlagsFor(thisProcessHasConsole()) | CREATE_SUSPENDED,
        environment, folder, {childInput.get(), childOutput.get(), childOutput.get(), true}, job_.get());
    UniqueHandle thread(info.hThread);
    UniqueHandle process(info.hProcess);
    // A child must never run outside its job: it would survive us. Where the
    // job list above was honoured this finds it in the job already.
    const bool assigned = AssignProcessToJobObject(job_.get(), info.hProcess) != 0;
    if (!assigned || ResumeThread(info.hThread) == static_cast<DWORD>(-1)) {
        const DWORD error = GetLastError();
        TerminateProcess(info.hProcess, 1);
        WaitForSingleObject(info.hProcess, 10000);
        throw std::runtime_error("Cannot start " + wideToUtf8(program) +
                                 (assigned ? ": Windows did not let it run (error " : ": Windows did not put it into its job object (error ") +
                                 std::to_string(error) + ")");
    }
    process_ = std::move(process);
}

std::string readPipeAvailable(HANDLE pipe) {
    std::string bytes;
    if (pipe == nullptr) return bytes;
    for (;;) {
        DWORD waiting = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr) || waiting == 0) break;
        const size_t at = bytes.size();
        bytes.resize(at + waiting);
        DWORD read = 0;
        if (!ReadFile(pipe, bytes.data() + at, waiting, &read, nullptr) || read == 0) {
            bytes.resize(at);
            break;
        }
        bytes.resize(at + read);
    }
    return bytes;
}

DWORD consoleFlagsFor(bool parentHasConsole) { return parentHasConsole ? 0 : CREATE_NO_WINDOW; }

// GetConsoleWindow would not do: a console without a window (CREATE_NO_WINDOW,
// how the launcher starts the builder) has none, yet is there to be shared.
bool thisProcessHasConsole() { return GetConsoleCP() != 0; }

DWORD processExitCode(HANDLE process) {
    DWORD code = 1;
    if (process == nullptr || !GetExitCodeProcess(process, &code)) return 1;
    return code;
}

std::string ChildProcess::readAvailable() { return readPipeAvailable(output_.get()); }

void ChildProcess::terminate() {
    if (job_) TerminateJobObject(job_.get(), 1);
    if (process_) WaitForSingleObject(process_.get(), 10000);
}

void ChildProcess::closeHandles() {
    output_.reset();
    process_.reset();
    job_.reset();
}

}  // namespace quellmark
