#include "common/locations.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <stdexcept>
#include <vector>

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
    PWSTR folder = nullptr;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder))) {
        CoTaskMemFree(folder);
        throw std::runtime_error("Cannot locate user data folder");
    }
    std::filesystem::path result = std::filesystem::path(folder) / L"QuellmarkVantorel";
    CoTaskMemFree(folder);
    return result;
}

}  // namespace quellmark
