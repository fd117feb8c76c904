#include "common/detached_process.h"

#include <stdexcept>

#include "common/child_process.h"
#include "common/text.h"

namespace quellmark {

UniqueHandle startDetached(const std::filesystem::path& program, std::wstring commandLine, DWORD flags,
                           const std::wstring& environment, const std::filesystem::path& folder,
                           const std::filesystem::path& outputLog) {
    UniqueHandle log(CreateFileW(outputLog.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!log) throw std::runtime_error("Cannot write " + pathToUtf8(outputLog));
    UniqueHandle input = openNullDevice(GENERIC_READ);
    if (!input) throw std::runtime_error("Cannot open the null device");
    const PROCESS_INFORMATION info =
        createProcessWithHandles(program.wstring(), std::move(commandLine), flags, environment, folder.wstring(),
                                 {input.get(), log.get(), log.get(), false});
    CloseHandle(info.hThread);
    return UniqueHandle(info.hProcess);
}

std::optional<DWORD> exitCodeIfEnded(HANDLE process, DWORD unreadable) {
    if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) return std::nullopt;
    DWORD exitCode = 0;
    return GetExitCodeProcess(process, &exitCode) ? exitCode : unreadable;
}

}  // namespace quellmark
