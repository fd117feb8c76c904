#include "builder/toolchain.h"

#include <windows.h>

#include <vector>

#include "builder/build_error.h"
#include "common/tool_path.h"

namespace quellmark::builder {
namespace {

using SystemFolderQuery = UINT(WINAPI*)(LPWSTR, UINT);

std::wstring systemFolder(SystemFolderQuery query) {
    std::vector<wchar_t> buffer(MAX_PATH, L'\0');
    query(buffer.data(), MAX_PATH);
    return buffer.data();
}

}  // namespace

std::filesystem::path toolchainBinFolder(const BuildContext& context) {
    return context.kitFolder / L"toolchain" / L"bin";
}

std::wstring toolSearchPath(const BuildContext& context) {
    return toolchainBinFolder(context).native() + L";" + systemFolder(GetSystemDirectoryW) + L";" +
           systemFolder(GetWindowsDirectoryW);
}

std::wstring toolchainEnvironment(const BuildContext& context, const EnvironmentChanges& changes) {
    const std::wstring temporary = (context.workFolder / L"tmp").native();
    EnvironmentChanges all{{L"PATH", toolSearchPath(context)}, {L"TEMP", temporary}, {L"TMP", temporary}};
    all.insert(all.end(), changes.begin(), changes.end());
    return buildEnvironmentBlock(all, true);
}

std::filesystem::path toolSafePath(const std::filesystem::path& path) {
    if (auto safe = toolSafeForm(path)) return *safe;
    failBuild(unusableFolderMessage);
}

}  // namespace quellmark::builder
