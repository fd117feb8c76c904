#include "common/held_files.h"

#include <restartmanager.h>
#include <tlhelp32.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "common/file_identity.h"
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

// A file an operation works on, with the access the operation needs of it.
struct FileUse {
    std::filesystem::path file;
    DWORD access;
};

// The files of a move, a replacement or a removal: the target (the file
// replaced, removed or written), then its sources, each opened for deletion.
std::vector<FileUse> forDeletion(const std::vector<std::filesystem::path>& files) {
    std::vector<FileUse> uses;
    for (const std::filesystem::path& file : files) uses.push_back({file, DELETE});
    return uses;
}

enum class Answer {
    Open,     // it opens for the access: nothing of its own refuses it now
    Held,     // another program's open handle refuses it
    Refused,  // it refuses for good (its permissions)
    Absent,   // not there: nothing of it can refuse
};

// How file answers an open for access with every kind of sharing. A holder
// that does not share that access (a scanner, an indexer, a sync tool)
// shows as a sharing or lock violation. A file deleted while open keeps its
// name until its holder lets go, and refuses every open, even one for its
// attributes; permissions refuse the open while the attributes still read.
Answer ask(const FileUse& use) {
    UniqueHandle handle(CreateFileW(use.file.c_str(), use.access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                    nullptr));
    if (handle) return Answer::Open;
    const DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return Answer::Held;
    if (error != ERROR_ACCESS_DENIED) return Answer::Absent;
    const bool attributesRead = GetFileAttributesW(use.file.c_str()) != INVALID_FILE_ATTRIBUTES;
    return attributesRead || GetLastError() != ERROR_ACCESS_DENIED ? Answer::Refused : Answer::Held;
}

// The file an error is about, and whether that is another program's hold.
struct Refusal {
    std::filesystem::path file;
    bool held = false;
};

// Asks the files what refused the operation: the sources first (a move's
// source is opened for deletion before its target is replaced), then the
// target. A sharing or lock violation is a hold, of the file that still
// shows one. Access denied is a hold when a file shows one (a file deleted
// while open), or, when none refuses by itself now, on a plain target that
// we may delete: only an open handle of a reader that shares deletion
// refuses its replacement. Access denied by anything else is no hold and no
// wait changes it: permissions that deny the access (a file's, or a
// folder's where no target is yet), a read-only, hidden or system target, a
// folder in its place.
Refusal judge(const std::vector<FileUse>& uses, DWORD error) {
    if (uses.empty()) return {};
    const FileUse& target = uses.front();
    const bool holdError = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
    if (!holdError && error != ERROR_ACCESS_DENIED) return {target.file, false};
    std::vector<const FileUse*> order;
    for (size_t i = 1; i < uses.size(); ++i) order.push_back(&uses[i]);
    order.push_back(&target);
    for (const FileUse* use : order) {
        const Answer answer = ask(*use);
        if (answer == Answer::Held) return {use->file, true};
        if (answer == Answer::Refused && !holdError) return {use->file, false};
    }
    // Nothing shows a hold now: the holder of a sharing violation has let go.
    if (holdError) return {target.file, true};
    const DWORD attributes = GetFileAttributesW(target.file.c_str());
    constexpr DWORD forGood =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    return {target.file, attributes != INVALID_FILE_ATTRIBUTES && (attributes & forGood) == 0};
}

// One attempt after another until the deadline, while the error is a hold
// on one of the files; the wait is reported once, for the file that was held.
DWORD retryUntil(const std::vector<FileUse>& uses, const std::function<DWORD()>& attempt, Clock::time_point deadline,
                 const FileWaitReport& onWaited, bool folder = false) {
    const Clock::time_point started = Clock::now();
    milliseconds pause = firstPause;
    std::optional<std::filesystem::path> heldOne;
    for (;;) {
        const DWORD error = attempt();
        const Clock::time_point now = Clock::now();
        const Refusal refusal = error == 0 ? Refusal{} : judge(uses, error);
        // A folder whose entries another program still holds open stays
        // "not empty" until it lets go of them.
        const bool held = refusal.held || (folder && error == ERROR_DIR_NOT_EMPTY);
        if (error == 0 || !held || now >= deadline) {
            if (heldOne && onWaited) onWaited(*heldOne, std::chrono::duration_cast<milliseconds>(now - started));
            return error;
        }
        if (!heldOne) heldOne = refusal.file;
        Sleep(static_cast<DWORD>(std::min(pause, std::chrono::duration_cast<milliseconds>(deadline - now)).count()) +
              1);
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

// "<file> is held by ...": the holders Windows names for that file.
std::string heldMessage(const std::filesystem::path& file) {
    std::string by;
    for (const std::wstring& holder : programsHolding(file)) by += (by.empty() ? "" : ", ") + wideToUtf8(holder);
    return pathToUtf8(file) + " is " + heldFilePhrase + (by.empty() ? "another program" : by) +
           ". A virus scan, the search indexer or a sync or backup program may still be reading it: wait until it "
           "is done, then try again.";
}

}  // namespace

bool heldByAnother(const std::vector<std::filesystem::path>& files, DWORD error) {
    return judge(forDeletion(files), error).held;
}

DWORD retryWhileHeld(const std::filesystem::path& file, const std::function<DWORD()>& attempt,
                     const FilePatience& patience) {
    return retryUntil(forDeletion({file}), attempt, Clock::now() + patience.limit, patience.onWaited);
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
    return heldMessage(judge(forDeletion(candidates), ERROR_SHARING_VIOLATION).file);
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
        forDeletion({to, from}), [&] { return MoveFileExW(from.c_str(), to.c_str(), flags) ? DWORD{0} : GetLastError(); },
        Clock::now() + patience.limit, patience.onWaited);
}

void copyFileReplacing(const std::filesystem::path& from, const std::filesystem::path& to,
                       const FilePatience& patience) {
    // The copy writes its destination in place and only reads its source.
    const std::vector<FileUse> uses{{to, GENERIC_WRITE}, {from, GENERIC_READ}};
    const DWORD error = retryUntil(
        uses, [&] { return CopyFileW(from.c_str(), to.c_str(), FALSE) ? DWORD{0} : GetLastError(); },
        Clock::now() + patience.limit, patience.onWaited);
    if (error != 0) {
        const std::string what = "Cannot copy " + pathToUtf8(from) + " to " + pathToUtf8(to);
        const Refusal refusal = judge(uses, error);
        throw std::runtime_error(what + ": " + (refusal.held ? heldMessage(refusal.file) : systemText(error)));
    }
}

DWORD removeFileWaiting(const std::filesystem::path& file, const FilePatience& patience) {
    const DWORD error = retryWhileHeld(
        file, [&] { return DeleteFileW(file.c_str()) ? DWORD{0} : GetLastError(); }, patience);
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0 : error;
}

namespace {

bool removeEntryUntil(const std::filesystem::path& path, Clock::time_point deadline, const FileWaitReport& onWaited,
                      TreeRemoval& removal);

// True when the folder is gone; the first entry that stays goes into removal.
bool removeFolderUntil(const std::filesystem::path& folder, Clock::time_point deadline, const FileWaitReport& onWaited,
                       TreeRemoval& removal) {
    bool emptied = true;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        emptied = removeEntryUntil(entry->path(), deadline, onWaited, removal) && emptied;
    }
    // The library's own error (a C library code, not Windows') keeps its category.
    if (error && error != std::errc::no_such_file_or_directory) {
        if (!removal.error) removal = {folder, error};
        return false;
    }
    if (!emptied) return false;
    const DWORD removed = retryUntil(
        forDeletion({folder}), [&] { return RemoveDirectoryW(folder.c_str()) ? DWORD{0} : GetLastError(); }, deadline,
        onWaited, true);
    if (removed == 0 || removed == ERROR_FILE_NOT_FOUND || removed == ERROR_PATH_NOT_FOUND) return true;
    if (!removal.error) removal = {folder, windowsError(removed)};
    return false;
}

// A folder goes with everything below it; a file, or a link or junction
// (never what it points to), goes alone.
bool removeEntryUntil(const std::filesystem::path& path, Clock::time_point deadline, const FileWaitReport& onWaited,
                      TreeRemoval& removal) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    const bool isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const bool isLink = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (isFolder && !isLink) return removeFolderUntil(path, deadline, onWaited, removal);
    const DWORD error = retryUntil(
        forDeletion({path}),
        [&] {
            const BOOL removed = isFolder ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str());
            return removed ? DWORD{0} : GetLastError();
        },
        deadline, onWaited);
    if (error == 0 || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
    if (!removal.error) removal = {path, windowsError(error)};
    return false;
}

}  // namespace

TreeRemoval removeTreeWaiting(const std::filesystem::path& folder, const FilePatience& patience) {
    TreeRemoval removal;
    removeEntryUntil(folder, Clock::now() + patience.limit, patience.onWaited, removal);
    return removal;
}

std::error_code windowsError(DWORD code) { return {static_cast<int>(code), std::system_category()}; }

std::string errorText(std::error_code error) {
    if (error.category() == std::system_category()) return systemText(static_cast<DWORD>(error.value()));
    return error.message();
}

std::string fileFailureMessage(const std::string& what, const std::vector<std::filesystem::path>& files, DWORD error) {
    const Refusal refusal = judge(forDeletion(files), error);
    return refusal.held ? what + ": " + heldMessage(refusal.file) : what;
}

std::string fileErrorMessage(const std::string& what, const std::vector<std::filesystem::path>& files, DWORD error) {
    return fileErrorMessage(what, files, windowsError(error));
}

std::string fileErrorMessage(const std::string& what, const std::vector<std::filesystem::path>& files,
                             std::error_code error) {
    const std::string message = what + ": " + errorText(error);
    if (error.category() != std::system_category()) return message;
    const Refusal refusal = judge(forDeletion(files), static_cast<DWORD>(error.value()));
    return refusal.held ? message + ". " + heldMessage(refusal.file) : message;
}

}  // namespace quellmark
