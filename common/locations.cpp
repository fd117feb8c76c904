#include "common/locations.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <stdexcept>
#include <vector>

#include "common/system_function.h"

namespace quellmark {

std::filesystem::path executablePath() {
    constexpr DWORD capacity = 32768;
    std::vector<wchar_t> buffer(capacity, L'\0');
    const DWORD count = GetModuleFileNameW(nullptr, buffer.data(), capacity);
    // A name that fills the whole buffer may have been cut off.
    if (count == 0 || count > capacity - 1) throw std::runtime_error("Cannot locate installation");
    return std::filesystem::path(std::wstring(buffer.data(), count));
}

std::filesystem::path userDataFolder() {
    const SystemFunction<decltype(SHGetKnownFolderPath)> getKnownFolderPath(L"shell32.dll", "SHGetKnownFolderPath");
    const SystemFunction<decltype(CoTaskMemFree)> freeTaskMemory(L"ole32.dll", "CoTaskMemFree");
    PWSTR folder = nullptr;
    if (FAILED(getKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder))) {
        freeTaskMemory(folder);
        throw std::runtime_error("Cannot locate user data folder");
    }
    std::filesystem::path result = std::filesystem::path(folder) / L"QuellmarkVantorel";
    freeTaskMemory(folder);
    return result;
}

}  // namespace quellmark
