#include "setup/folder_check.h"

#include <windows.h>
#include <wtsapi32.h>

#include <cwctype>
#include <stdexcept>
#include <vector>

#include "common/installation_layout.h"
#include "common/locations.h"
#include "common/system_function.h"
#include "common/text.h"
#include "common/tool_path.h"
#include "common/win_handle.h"
#include "setup/installed_files.h"

namespace quellmark::setup {

namespace {

namespace fs = std::filesystem;

// Creates the folder and its missing parents; returns those it created,
// deepest last. Throws with the player's message when one cannot be made.
std::vector<fs::path> createMissing(const fs::path& folder) {
    std::vector<fs::path> missing;
    for (fs::path at = folder; !at.empty() && GetFileAttributesW(at.c_str()) == INVALID_FILE_ATTRIBUTES;
         at = at.parent_path()) {
        missing.insert(missing.begin(), at);
        if (at == at.parent_path()) break;
    }
    std::vector<fs::path> created;
    for (const fs::path& at : missing) {
        if (!CreateDirectoryW(at.c_str(), nullptr)) {
            for (auto it = created.rbegin(); it != created.rend(); ++it) RemoveDirectoryW(it->c_str());
            throw std::runtime_error("Cannot create the folder " + pathToUtf8(folder) + ". Choose another folder.");
        }
        created.push_back(at);
    }
    return created;
}

bool canWriteIn(const fs::path& folder) {
    const fs::path probe = folder / L"setup-write-check.tmp";
    const UniqueHandle file(CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    return static_cast<bool>(file);
}

// The folder as the system resolves it ("C:/Games/.", "C:\Games\" and
// "c:\games" are one folder), without a trailing separator, lower case:
// for comparing only.
std::wstring comparable(const fs::path& folder) {
    std::wstring text = folder.lexically_normal().wstring();
    for (wchar_t& c : text) c = c == L'/' ? L'\\' : static_cast<wchar_t>(std::towlower(c));
    while (text.size() > 1 && text.back() == L'\\') text.pop_back();
    return text;
}

bool isDriveRoot(const fs::path& folder) {
    const fs::path normal = folder.lexically_normal();
    return normal.has_root_path() && normal.relative_path().empty();
}

bool isWithin(const std::wstring& folder, const std::wstring& parent) {
    return folder.size() > parent.size() && folder.compare(0, parent.size(), parent) == 0 &&
           folder[parent.size()] == L'\\';
}

std::string refusal(const fs::path& folder, const std::string& what) {
    return pathToUtf8(folder) + " is " + what + ": setup installs only in a folder of its own, and removes "
           "what it made there when uninstalled. Choose another folder, such as C:\\Games\\Quellmark Vantorel.";
}

}  // namespace

std::vector<ReservedFolder> systemReservedFolders() {
    std::vector<ReservedFolder> reserved;
    const auto add = [&](fs::path (*locate)(), const char* what, bool below) {
        try {
            reserved.push_back({locate(), what, below});
        } catch (const std::exception&) {
            // A folder this system does not have cannot be chosen either.
        }
    };
    add(profileFolder, "your profile folder", false);
    add(userProfilesFolder, "the folder of the accounts' profiles", false);
    add(windowsFolder, "the Windows folder", true);
    add(programFilesFolder, "the program files folder", false);
    add(programFilesX86Folder, "the program files folder", false);
    return reserved;
}

std::string reservedFolderProblem(const fs::path& folder, const std::vector<ReservedFolder>& reserved) {
    if (isDriveRoot(folder)) return refusal(folder, "the root of a drive");
    const std::wstring chosen = comparable(folder);
    for (const ReservedFolder& candidate : reserved) {
        const std::wstring path = comparable(candidate.path);
        if (chosen == path || (candidate.withEverythingBelow && isWithin(chosen, path)))
            return refusal(folder, candidate.what);
    }
    return {};
}

bool holdsOtherFiles(const fs::path& folder) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) return false;
    if (fs::exists(installedFilesListPath(folder), error) || fs::exists(folder / L"QuellmarkLauncher.exe", error))
        return false;
    return fs::directory_iterator(folder, error) != fs::directory_iterator();
}

std::string folderProblem(const fs::path& folder) {
    if (!folder.is_absolute()) return "Choose a full folder path, such as C:\\Games\\Quellmark Vantorel.";
    if (std::string reserved = reservedFolderProblem(folder, systemReservedFolders()); !reserved.empty())
        return reserved;
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return pathToUtf8(folder) + " is a file. Choose a folder.";
    std::vector<fs::path> created;
    try {
        created = createMissing(folder);
    } catch (const std::exception& error) {
        return error.what();
    }
    std::string problem;
    if (!canWriteIn(folder))
        problem = "Cannot write in the folder " + pathToUtf8(folder) + ". Choose a folder of your own, such as "
                  "C:\\Games\\Quellmark Vantorel.";
    else if (!toolSafeForm(folder))
        problem = unusableFolderMessage;
    for (auto it = created.rbegin(); it != created.rend(); ++it) RemoveDirectoryW(it->c_str());
    return problem;
}

std::string holdsOtherFilesMessage(const fs::path& folder) {
    return pathToUtf8(folder) + " holds other files. Choose an empty folder or a new one.";
}

std::string installationFolderProblem(const fs::path& folder, const fs::path& deepest) {
    std::string problem = longPathProblem(folder, deepest);
    return problem.empty() ? folderProblem(folder) : problem;
}

fs::path resolvedFolder(const fs::path& folder) {
    std::wstring full(32768, L'\0');
    const DWORD length = GetFullPathNameW(folder.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    full.resize(length > 0 && length < full.size() ? length : 0);
    if (full.empty()) return folder;
    // A root keeps its backslash ("C:\\").
    while (full.size() > 3 && full.back() == L'\\') full.pop_back();
    return full;
}

std::uint64_t freeBytesFor(const fs::path& folder) {
    fs::path existing = folder;
    while (GetFileAttributesW(existing.c_str()) == INVALID_FILE_ATTRIBUTES && existing != existing.parent_path())
        existing = existing.parent_path();
    ULARGE_INTEGER available{};
    // A disk that cannot be asked is not refused for room: writing will say.
    if (!GetDiskFreeSpaceExW(existing.c_str(), &available, nullptr, nullptr)) return UINT64_MAX;
    return available.QuadPart;
}

std::string otherAccountNote(const std::wstring& running, const std::wstring& signedIn) {
    if (running.empty() || signedIn.empty() || running == signedIn) return {};
    const std::string account = wideToUtf8(running);
    return "Setup runs as " + account + ", not as " + wideToUtf8(signedIn) + ": it installs for the account " +
           account + " only.";
}

std::string otherAccountNote() {
    std::wstring running(257, L'\0');
    DWORD length = static_cast<DWORD>(running.size());
    running.resize(GetUserNameW(running.data(), &length) ? length - 1 : 0);
    std::wstring signedIn;
    try {
        const SystemFunction<decltype(WTSQuerySessionInformationW)> sessionInformation{
            L"wtsapi32.dll", "WTSQuerySessionInformationW"};
        const SystemFunction<decltype(WTSFreeMemory)> freeMemory{L"wtsapi32.dll", "WTSFreeMemory"};
        wchar_t* name = nullptr;
        DWORD bytes = 0;
        if (sessionInformation(WTS_CURRENT_SERVER_HANDLE, WTS_CURRENT_SESSION, WTSUserName, &name, &bytes)) {
            signedIn = name;
            freeMemory(name);
        }
    } catch (const std::exception&) {
        // A system without sessions' information has one account to speak of.
    }
    return otherAccountNote(running, signedIn);
}

FolderChoice chooseFolder(const FolderRequest& request) {
    FolderChoice choice;
    choice.folder = resolvedFolder(request.folder);
    const fs::path registered = request.registered.empty() ? fs::path() : resolvedFolder(request.registered);
    const bool repair = !registered.empty() && comparable(registered) == comparable(choice.folder);
    const auto refuse = [&](SetupExit exit, std::string reason) {
        choice.exit = exit;
        choice.reason = std::move(reason);
        return choice;
    };
    const auto problemOf = [&](const fs::path& folder) { return installationFolderProblem(folder, request.deepest); };
    if (std::string problem = problemOf(choice.folder); !problem.empty()) {
        if (!repair) return refuse(SetupExit::Folder, problem);
        // The installation is there already: the only road is a new one elsewhere.
        const std::string where = longPathProblem(choice.folder, request.deepest).empty() ? "another" : "a shorter";
        return refuse(SetupExit::Folder,
                      problem + "\r\n\r\nSetup cannot repair Quellmark Vantorel in this folder. Uninstall it (your "
                      "saves and settings are kept), then run setup again and install into " + where +
                      " folder, such as C:\\Games\\Quellmark Vantorel.");
    }
    if (!repair && holdsOtherFiles(choice.folder)) {
        choice.folder /= ownFolderName;
        if (std::string problem = problemOf(choice.folder); !problem.empty()) return refuse(SetupExit::Folder, problem);
        if (holdsOtherFiles(choice.folder)) return refuse(SetupExit::Folder, holdsOtherFilesMessage(choice.folder));
    }
    // One installation, one entry in the apps list: a second folder would
    // take the entry over, and uninstalling either would orphan the other.
    if (!registered.empty() && comparable(registered) != comparable(choice.folder) &&
        GetFileAttributesW((registered / L"Uninstall.exe").c_str()) != INVALID_FILE_ATTRIBUTES) {
        return refuse(SetupExit::Folder, "Quellmark Vantorel is already installed in " + pathToUtf8(registered) +
                                             ". Setup repairs and upgrades it there; to install it in another "
                                             "folder, uninstall it first.");
    }
    // A repair or an upgrade needs room only for what is missing: the files
    // the last setup listed and still finds, the disc image and a build
    // already there count as room (a new dump's import checks its own).
    std::int64_t needed = static_cast<std::int64_t>(request.payloadKilobytes + request.discKilobytes +
                                                    request.buildKilobytes) -
                          static_cast<std::int64_t>(installedKilobytes(choice.folder));
    if (GetFileAttributesW(discImagePath(choice.folder).c_str()) != INVALID_FILE_ATTRIBUTES)
        needed -= static_cast<std::int64_t>(request.discKilobytes);
    if (GetFileAttributesW(gameExecutablePath(gameFolderOf(choice.folder)).c_str()) != INVALID_FILE_ATTRIBUTES)
        needed -= static_cast<std::int64_t>(request.buildKilobytes);
    if (needed > 0 && freeBytesFor(choice.folder) / 1024 < static_cast<std::uint64_t>(needed)) {
        return refuse(SetupExit::Space, "There is not enough free space for " + pathToUtf8(choice.folder) +
                                            ": Quellmark Vantorel needs " + std::to_string(needed / 1024 + 1) +
                                            " MB for its programs, the kit, your disc image and the build. Free "
                                            "some space or choose another folder.");
    }
    return choice;
}

}  // namespace quellmark::setup
