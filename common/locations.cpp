#include "common/locations.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <stdexcept>
#include <string>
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

namespace {

std::filesystem::path knownFolder(const KNOWNFOLDERID& id, const std::string& failure) {
    const SystemFunction<decltype(SHGetKnownFolderPath)> getKnownFolderPath(L"shell32.dll", "SHGetKnownFolderPath");
    const SystemFunction<decltype(CoTaskMemFree)> freeTaskMemory(L"ole32.dll", "CoTaskMemFree");
    PWSTR folder = nullptr;
    if (FAILED(getKnownFolderPath(id, 0, nullptr, &folder))) {
        freeTaskMemory(folder);
        throw std::runtime_error(failure);
    }
    std::filesystem::path result(folder);
    freeTaskMemory(folder);
    return result;
}

}  // namespace

std::filesystem::path userDataFolder() {
    return knownFolder(FOLDERID_LocalAppData, "Cannot locate user data folder") / L"QuellmarkVantorel";
}

std::filesystem::path localAppDataFolder() {
    return knownFolder(FOLDERID_LocalAppData, "Cannot locate local application data folder");
}

std::filesystem::path profileFolder() { return knownFolder(FOLDERID_Profile, "Cannot locate profile folder"); }

std::filesystem::path windowsFolder() { return knownFolder(FOLDERID_Windows, "Cannot locate Windows folder"); }

std::filesystem::path programFilesFolder() {
    return knownFolder(FOLDERID_ProgramFiles, "Cannot locate program files folder");
}

std::filesystem::path programFilesX86Folder() {
    return knownFolder(FOLDERID_ProgramFilesX86, "Cannot locate program files folder");
}

std::filesystem::path userProfilesFolder() {
    return knownFolder(FOLDERID_UserProfiles, "Cannot locate user profiles folder");
}

}  // namespace quellmark
