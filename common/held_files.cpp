#include "common/held_files.h"

#include <restartmanager.h>
#include <tlhelp32.h>

#include <algorithm>
#include <stdexcept>

#include "common/files.h"
#include "common/system_function.h"
#include "common/text.h"
#include "common/win_handle.h"

namespace quellmark {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds firstPause{10};
constexpr milliseconds longestPause{250};

const char waitLinePrefix[] = "waited ";

// Whether access to file is denied for a while only, because another
// program has it open: opened for deletion with every kind of sharing, a
// holder that does not share deletion (a scanner, an indexer, a sync tool)
// shows as a sharing violation; one that does (a reader like ours) lets the
// open through, and then a plain file that we may delete can be refused
// only by that open handle. A file deleted while open keeps its name until
// its holder lets go and refuses every open, even one for its attributes.
// What refuses for good is no hold: permissions that deny deletion (the
// open is denied while the attributes still read), a read-only, hidden or
// system file, a folder in its place.
bool heldNow(const std::filesystem::path& file) {
    UniqueHandle handle(CreateFileW(file.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                    nullptr));
    const DWORD error = handle ? 0 : GetLastError();
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return true;
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return error == ERROR_ACCESS_DENIED && GetLastError() == ERROR_ACCESS_DENIED;
    constexpr DWORD forGood =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    return error == 0 && (attributes & forGood) == 0;
}

// One attempt after another until the deadline, while the error is a hold
// on one of files; the wait is reported once, for the file that was held.
DWORD retryUntil(const std::vector<std::filesystem::path>& files, const std::function<DWORD()>& attempt,
                 Clock::time_point deadline, const FileWaitReport& onWaited, bool folder = false) {
    const Clock::time_point started = Clock::now();
    milliseconds pause = firstPause;
    bool waited = false;
    std::filesystem::path heldOne = files.front();
    for (;;) {
        const DWORD error = attempt();
        const Clock::time_point now = Clock::now();
        // A folder whose entries another program still holds open stays
        // "not empty" until it lets go of them.
        const bool held = heldByAnother(files, error) || (folder && error == ERROR_DIR_NOT_EMPTY);
        if (error == 0 || !held || now >= deadline) {
            if (waited && onWaited) onWaited(heldOne, std::chrono::duration_cast<milliseconds>(now - started));
            return error;
        }
        if (!waited) {
            const auto found = std::find_if(files.begin(), files.end(), heldNow);
            if (found != files.end()) heldOne = *found;
        }
        Sleep(static_cast<DWORD>(std::min(pause, std::chrono::duration_cast<milliseconds>(deadline - now)).count()) +
              1);
        waited = true;
        pause = std::min(pause * 2, longestPause);
    }
}

// The program a process runs; empty when it cannot be asked.
std::filesystem::path imagePathOf(HANDLE process) {
    std::wstring image(32768, L'\0');
    DWORD size = static_cast<DWORD>(image.size());
    if (!QueryFullProcessImageNameW(process, 0, image.data(), &size)) return {};
    image.resize(size);
    return image;
}

std::wstring imageNameOf(DWORD processId, const FILETIME& started) {
    UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process) return {};
    FILETIME created{}, exited{}, kernel{}, user{};
    // The identifier may have passed to another process since the look-up.
    if (!GetProcessTimes(process.get(), &created, &exited, &kernel, &user) ||
        CompareFileTime(&created, &started) != 0) {
        return {};
    }
    return imagePathOf(process.get()).filename().wstring();
}

std::string systemText(DWORD error) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
        reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length != 0 ? std::wstring(buffer, length) : std::wstring();
    LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' ||
                             text.back() == L'.')) {
        text.pop_back();
    }
    const std::string code = "error " + std::to_string(error);
    return text.empty() ? code : wideToUtf8(text) + " (" + code + ")";
}

}  // namespace

bool heldByAnother(const std::vector<std::filesystem::path>& files, DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
           (error == ERROR_ACCESS_DENIED && !files.empty() && heldNow(files.front()));
}

DWORD retryWhileHeld(const std::filesystem::path& file, const std::function<DWORD()>& attempt,
                     const FilePatience& patience) {
    return retryUntil({file}, attempt, Clock::now() + patience.limit, patience.onWaited);
}

std::string heldFileWaitLine(const std::string& pathUtf8, long long waitedMs) {
    return waitLinePrefix + std::to_string(waitedMs) + " ms for " + pathUtf8 + ", " + heldFilePhrase +
           "another program";
}

bool isHeldFileWaitLine(const std::string& line) {
    return line.starts_with(waitLinePrefix) && line.find(heldFilePhrase) != std::string::npos;
}

std::vector<std::wstring> programsHolding(const std::filesystem::path& file) {
    std::vector<std::wstring> names;
    try {
        const SystemFunction<decltype(RmStartSession)> startSession(L"rstrtmgr.dll", "RmStartSession");
        const SystemFunction<decltype(RmRegisterResources)> registerResources(L"rstrtmgr.dll", "RmRegisterResources");
        const SystemFunction<decltype(RmGetList)> getList(L"rstrtmgr.dll", "RmGetList");
        const SystemFunction<decltype(RmEndSession)> endSession(L"rstrtmgr.dll", "RmEndSession");
        DWORD session = 0;
        WCHAR key[CCH_RM_SESSION_KEY + 1]{};
        if (startSession(&session, 0, key) != ERROR_SUCCESS) return names;
        const wchar_t* files[] = {file.c_str()};
        std::vector<RM_PROCESS_INFO> processes;
        if (registerResources(session, 1, files, 0, nullptr, 0, nullptr) == ERROR_SUCCESS) {
            DWORD reasons = 0;
            UINT needed = 0;
            UINT count = 0;
            DWORD result = getList(session, &needed, &count, nullptr, &reasons);
            // The list may grow between the two calls; a few tries settle it.
            for (int tries = 0; result == ERROR_MORE_DATA && tries < 3; ++tries) {
                processes.resize(needed);
                count = needed;
                result = getList(session, &needed, &count, processes.data(), &reasons);
            }
            processes.resize(result == ERROR_SUCCESS ? count : 0);
        }
        endSession(session);
        for (const RM_PROCESS_INFO& process : processes) {
            std::wstring name = imageNameOf(process.Process.dwProcessId, process.Process.ProcessStartTime);
            if (name.empty()) name = process.strAppName;
            if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        }
    } catch (const std::exception&) {
        // No Restart Manager: Windows cannot tell, and the message says "another program".
    }
    return names;
}

std::string heldFileMessage(const std::vector<std::filesystem::path>& candidates) {
    std::filesystem::path named = candidates.empty() ? std::filesystem::path() : candidates.front();
    std::vector<std::wstring> holders;
    for (const std::filesystem::path& candidate : candidates) {
        holders = programsHolding(candidate);
        if (!holders.empty()) {
            named = candidate;
            break;
        }
    }
    if (holders.empty()) {
        const auto held = std::find_if(candidates.begin(), candidates.end(), heldNow);
        if (held != candidates.end()) named = *held;
    }
    std::string by;
    for (const std::wstring& holder : holders) by += (by.empty() ? "" : ", ") + wideToUtf8(holder);
    return pathToUtf8(named) + " is " + heldFilePhrase + (by.empty() ? "another program" : by) +
           ". A virus scan, the search indexer or a sync or backup program may still be reading it: wait until it "
           "is done, then try again.";
}

bool programIsRunning(const std::filesystem::path& program) {
    UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    const std::wstring name = program.filename().wstring();
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
        if (CompareStringOrdinal(entry.szExeFile, -1, name.c_str(), -1, TRUE) != CSTR_EQUAL) continue;
        UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
        if (process && sameFile(imagePathOf(process.get()), program)) return true;
    }
    return false;
}

DWORD moveFileWaiting(const std::filesystem::path& from, const std::filesystem::path& to, DWORD flags,
                      const FilePatience& patience) {
    return retryUntil(
        {to, from}, [&] { return MoveFileExW(from.c_str(), to.c_str(), flags) ? DWORD{0} : GetLastError(); },
        Clock::now() + patience.limit, patience.onWaited);
}

void copyFileReplacing(const std::filesystem::path& from, const std::filesystem::path& to,
                       const FilePatience& patience) {
    const DWORD error = retryUntil(
        {to, from}, [&] { return CopyFileW(from.c_str(), to.c_str(), FALSE) ? DWORD{0} : GetLastError(); },
        Clock::now() + patience.limit, patience.onWaited);
    if (error != 0) {
        const std::string what = "Cannot copy " + pathToUtf8(from) + " to " + pathToUtf8(to);
        throw std::runtime_error(heldByAnother({to, from}, error) ? fileFailureMessage(what, {to, from}, error)
                                                                  : what + ": " + systemText(error));
    }
}

DWORD removeFileWaiting(const std::filesystem::path& file, const FilePatience& patience) {
    const DWORD error = retryWhileHeld(
        file, [&] { return DeleteFileW(file.c_str()) ? DWORD{0} : GetLastError(); }, patience);
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0 : error;
}

namespace {

// True when the folder is gone; the first entry that stays goes into removal.
bool removeTreeUntil(const std::filesystem::path& folder, Clock::time_point deadline, const FileWaitReport& onWaited,
                     TreeRemoval& removal) {
    bool emptied = true;
    const auto remove = [&](const std::filesystem::path& path, const std::function<DWORD()>& attempt, bool isFolder) {
        const DWORD error = retryUntil({path}, attempt, deadline, onWaited, isFolder);
        if (error == 0 || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
        if (removal.error == 0) removal = {path, error};
        return false;
    };
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::filesystem::path path = entry->path();
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) continue;
        const bool isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // A link or junction goes, never what it points to.
        const bool isLink = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        bool removed = false;
        if (isFolder && !isLink) {
            removed = removeTreeUntil(path, deadline, onWaited, removal);
        } else if (isFolder) {
            removed = remove(path, [&] { return RemoveDirectoryW(path.c_str()) ? DWORD{0} : GetLastError(); }, false);
        } else {
            removed = remove(path, [&] { return DeleteFileW(path.c_str()) ? DWORD{0} : GetLastError(); }, false);
        }
        emptied = emptied && removed;
    }
    if (error && error != std::errc::no_such_file_or_directory) {
        if (removal.error == 0) removal = {folder, static_cast<DWORD>(error.value())};
        return false;
    }
    return emptied && remove(folder, [&] { return RemoveDirectoryW(folder.c_str()) ? DWORD{0} : GetLastError(); }, true);
}

}  // namespace

TreeRemoval removeTreeWaiting(const std::filesystem::path& folder, const FilePatience& patience) {
    TreeRemoval removal;
    removeTreeUntil(folder, Clock::now() + patience.limit, patience.onWaited, removal);
    return removal;
}

std::string fileFailureMessage(const std::string& what, const std::vector<std::filesystem::path>& files, DWORD error) {
    return heldByAnother(files, error) ? what + ": " + heldFileMessage(files) : what;
}

std::string fileErrorMessage(const std::string& what, const std::vector<std::filesystem::path>& files, DWORD error) {
    const std::string message = what + ": " + systemText(error);
    return heldByAnother(files, error) ? message + ". " + heldFileMessage(files) : message;
}

}  // namespace quellmark
