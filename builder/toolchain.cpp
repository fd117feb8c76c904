#include "builder/toolchain.h"

#include <windows.h>

#include <vector>

#include "builder/build_error.h"
#include "builder/builder_state.h"

namespace quellmark::builder {
namespace {

using SystemFolderQuery = UINT(WINAPI*)(LPWSTR, UINT);

std::wstring systemFolder(SystemFolderQuery query) {
    std::vector<wchar_t> buffer(MAX_PATH, L'\0');
    query(buffer.data(), MAX_PATH);
    return buffer.data();
}

// The compiler tools open files through the ANSI code page; a name with a
// character it lacks would reach them mangled.
bool fitsAnsiCodePage(const std::wstring& text) {
    BOOL usedDefault = FALSE;
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), -1, nullptr, 0, nullptr, &usedDefault);
    return size > 0 && !usedDefault;
}

}  // namespace

std::filesystem::path toolchainBinFolder() { return builderState().kitFolder / L"toolchain" / L"bin"; }

std::wstring toolSearchPath() {
    return toolchainBinFolder().native() + L";" + systemFolder(GetSystemDirectoryW) + L";" +
           systemFolder(GetWindowsDirectoryW);
}

std::wstring toolchainEnvironment(const EnvironmentChanges& changes) {
    const std::wstring temporary = (builderState().workFolder / L"tmp").native();
    EnvironmentChanges all{{L"PATH", toolSearchPath()}, {L"TEMP", temporary}, {L"TMP", temporary}};
    all.insert(all.end(), changes.begin(), changes.end());
    return buildEnvironmentBlock(all, true);
}

std::filesystem::path toolSafePath(const std::filesystem::path& path) {
    if (fitsAnsiCodePage(path.native())) return path;
    constexpr DWORD capacity = 32768;
    std::vector<wchar_t> buffer(capacity, L'\0');
    const DWORD length = GetShortPathNameW(path.c_str(), buffer.data(), capacity);
    if (length >= 1 && length <= capacity - 1) {
        const std::wstring shortForm(buffer.data(), length);
        if (fitsAnsiCodePage(shortForm)) return shortForm;
    }
    failBuild(
        "The installation folder name contains characters the build tools cannot use. Install into a folder such as "
        "C:\\Games\\Quellmark Vantorel.");
}

}  // namespace quellmark::builder
