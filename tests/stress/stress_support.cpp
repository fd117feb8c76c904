#include "tests/stress/stress_support.h"

#include <psapi.h>
#include <winternl.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "common/child_process.h"
#include "tests/builder_run.h"
#include "tests/window/launcher_window.h"

namespace quellmark::testing {
namespace {

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// The system's handle table as NtQuerySystemInformation gives it for
// SystemExtendedHandleInformation (64): one entry per open handle in the
// system, each naming the process that holds it.
struct HandleEntry {
    void* object;
    ULONG_PTR processId;
    ULONG_PTR handleValue;
    ULONG grantedAccess;
    USHORT creatorBackTraceIndex;
    USHORT objectTypeIndex;
    ULONG handleAttributes;
    ULONG reserved;
};
struct HandleTable {
    ULONG_PTR count;
    ULONG_PTR reserved;
    HandleEntry entries[1];
};
constexpr ULONG systemExtendedHandleInformation = 64;
using QuerySystemInformation = NTSTATUS(NTAPI*)(ULONG, void*, ULONG, ULONG*);

}  // namespace

bool fullStressSize() { return environmentValue("QUELLMARK_STRESS") == "full"; }

int64_t stressSize(int64_t ciSize, int64_t fullSize) { return fullStressSize() ? fullSize : ciSize; }

StressRandom::StressRandom(const std::string& testName) {
    const std::string given = environmentValue("QUELLMARK_STRESS_SEED");
    seed_ = given.empty() ? std::random_device{}() : static_cast<uint32_t>(std::stoul(given));
    engine_.seed(seed_);
    std::printf("stress %s: seed=%u (repeat with QUELLMARK_STRESS_SEED=%u)\n", testName.c_str(), seed_, seed_);
    std::fflush(stdout);
}

int64_t StressRandom::between(int64_t low, int64_t high) {
    return std::uniform_int_distribution<int64_t>(low, high)(engine_);
}

StressTally::~StressTally() {
    std::printf("stress %s: runs=%d kills=%d processes left=%d files torn=%d\n", test.c_str(), runs, kills,
                processesLeft, filesTorn);
    std::fflush(stdout);
}

const std::vector<std::wstring>& buildProgramNames() {
    static const std::vector<std::wstring> names = {L"QuellmarkBuilder.exe", L"quorrix-game.exe", L"gcc.exe",
                                                    L"g++.exe", L"python.exe", L"QuellmarkVantorel.exe"};
    return names;
}

std::vector<std::string> endLeftoverBuildPrograms(DWORD waitMs) {
    const ULONGLONG deadline = GetTickCount64() + waitMs;
    std::vector<DWORD> left = runningProcesses(buildProgramNames());
    while (!left.empty() && GetTickCount64() < deadline) {
        Sleep(100);
        left = runningProcesses(buildProgramNames());
    }
    std::vector<std::string> ended;
    for (const DWORD pid : left) {
        UniqueHandle process(OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, pid));
        wchar_t name[MAX_PATH] = L"?";
        DWORD size = MAX_PATH;
        if (process) QueryFullProcessImageNameW(process.get(), 0, name, &size);
        ended.push_back(std::filesystem::path(name).filename().string() + " (" + std::to_string(pid) + ")");
        if (!process) continue;
        TerminateProcess(process.get(), 1);
        WaitForSingleObject(process.get(), 5000);
    }
    return ended;
}

int64_t handleCountOf(DWORD processId) {
    const auto query = reinterpret_cast<QuerySystemInformation>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (query == nullptr) return -1;
    std::vector<unsigned char> buffer(1u << 20);
    for (int attempt = 0; attempt < 8; ++attempt) {
        ULONG needed = 0;
        const NTSTATUS status =
            query(systemExtendedHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        if (status == 0) {
            const auto* table = reinterpret_cast<const HandleTable*>(buffer.data());
            int64_t count = 0;
            for (ULONG_PTR i = 0; i < table->count; ++i) count += table->entries[i].processId == processId ? 1 : 0;
            return count;
        }
        // STATUS_INFO_LENGTH_MISMATCH: the table grew; try again with room to spare.
        if (static_cast<ULONG>(status) != 0xC0000004u) return -1;
        buffer.resize(std::max<size_t>(buffer.size() * 2, needed + 65536));
    }
    return -1;
}

uint64_t peakWorkingSet(HANDLE process) {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(process, &counters, sizeof counters)) return 0;
    return counters.PeakWorkingSetSize;
}

StartedBuilder::StartedBuilder(const KitInfo& kit, const std::vector<std::wstring>& extra) {
    ArgumentList arguments{builderExe, L"--root", kit.root.wstring(), L"--log", (kit.root / "build.log").wstring()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, nullptr, 0)) throw std::runtime_error("cannot create a pipe");
    output_.reset(readEnd);
    UniqueHandle childOutput(writeEnd);
    UniqueHandle input = openNullDevice(GENERIC_READ);
    const PROCESS_INFORMATION info =
        createProcessWithHandles(builderExe, buildCommandLine(arguments), CREATE_NO_WINDOW, L"", L"",
                                 {input.get(), childOutput.get(), childOutput.get(), true});
    CloseHandle(info.hThread);
    process_.reset(info.hProcess);
    processId_ = info.dwProcessId;
}

StartedBuilder::~StartedBuilder() {
    if (WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.get(), 1);
        WaitForSingleObject(process_.get(), 10000);
    }
}

void StartedBuilder::read() {
    pending_ += readPipeAvailable(output_.get());
    for (size_t end; (end = pending_.find('\n')) != std::string::npos; pending_.erase(0, end + 1)) {
        std::string line = pending_.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines_.push_back(std::move(line));
    }
}

bool StartedBuilder::poll(DWORD waitMs) {
    read();
    if (WaitForSingleObject(process_.get(), waitMs) == WAIT_TIMEOUT) return true;
    read();
    return false;
}

bool StartedBuilder::waitForEnd(DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (poll(50)) {
        if (GetTickCount64() > deadline) return false;
    }
    return true;
}

bool StartedBuilder::kill() {
    if (WaitForSingleObject(process_.get(), 0) != WAIT_TIMEOUT) return false;
    const bool ended = TerminateProcess(process_.get(), 1) != FALSE;
    WaitForSingleObject(process_.get(), 10000);
    read();
    return ended;
}

DWORD StartedBuilder::exitCode() const { return processExitCode(process_.get()); }

}  // namespace quellmark::testing
