// Plays the other programs on a player's PC that look at every new file:
// an antivirus scanner, the search indexer, a cloud sync or backup tool.
// It watches a folder tree (ReadDirectoryChangesW) and, for every file that
// appears, changes or is renamed into place there:
//
//   scanner_helper hold <folder> <milliseconds> [<milliseconds for an .exe>]
//       opens it for reading, sharing reading only, once it is written, and
//       holds it that long (a program, which scanners look at longest, as
//       long as the last number says): a move, replace or delete of it fails
//       meanwhile;
//   scanner_helper quarantine <folder>
//       deletes it once it is written when it is an .exe: an antivirus taking
//       a new, unknown program;
//   scanner_helper list <folder> <list file>
//       only writes its path into the list file (outside the folder), a line
//       each time it appears: every path a program wrote there, even one
//       that was gone a moment later.
//
// It prints "watching" once the watch is armed, "held <name>" for each file
// it holds and "removed <path>" for each it deletes, and runs until it is ended
// (the tests start it in a kill-on-close job).
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <list>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A file seen but not yet opened: its writer may still have it open.
struct Pending {
    std::filesystem::path path;
    Clock::time_point nextTry;
    int triesLeft;
};

struct Held {
    HANDLE handle;
    Clock::time_point until;
};

bool isExe(const std::filesystem::path& path) {
    const std::wstring extension = path.extension().wstring();
    return _wcsicmp(extension.c_str(), L".exe") == 0;
}

// One look at a pending file: true when it is done with (held, deleted,
// gone, or not ours to look at), false to try again later.
bool look(const Pending& file, bool quarantine, milliseconds holdFor, milliseconds holdProgramFor,
          std::list<Held>& held) {
    const DWORD attributes = GetFileAttributesW(file.path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return true;
    if (quarantine) {
        if (!isExe(file.path)) return true;
        if (DeleteFileW(file.path.c_str())) {
            std::printf("removed %ls\n", file.path.c_str());
            std::fflush(stdout);
            return true;
        }
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    }
    // Share reading only, as many scanners do: a writer still at work keeps
    // us out, and while we hold it nobody moves, replaces or deletes it.
    const HANDLE handle = CreateFileW(file.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    held.push_back({handle, Clock::now() + (isExe(file.path) ? holdProgramFor : holdFor)});
    // The name alone: the console may not spell every letter of the folders above it.
    std::printf("held %ls\n", file.path.filename().c_str());
    std::fflush(stdout);
    return true;
}

int run(bool quarantine, const std::filesystem::path& folder, milliseconds holdFor, milliseconds holdProgramFor,
        FILE* list = nullptr) {
    const HANDLE directory =
        CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (directory == INVALID_HANDLE_VALUE) return 2;
    const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    alignas(DWORD) static unsigned char buffer[256 * 1024];
    OVERLAPPED overlapped{};
    overlapped.hEvent = event;
    const DWORD filter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE;
    const auto arm = [&] {
        ResetEvent(event);
        return ReadDirectoryChangesW(directory, buffer, sizeof buffer, TRUE, filter, nullptr, &overlapped, nullptr) !=
               FALSE;
    };
    if (!arm()) return 3;
    std::printf("watching\n");
    std::fflush(stdout);

    std::vector<Pending> pending;
    std::list<Held> held;
    for (;;) {
        const DWORD waitMs = pending.empty() && held.empty() ? INFINITE : 5;
        if (WaitForSingleObject(event, waitMs) == WAIT_OBJECT_0) {
            DWORD bytes = 0;
            if (!GetOverlappedResult(directory, &overlapped, &bytes, FALSE)) return 4;
            for (DWORD offset = 0; bytes != 0;) {
                const auto* record = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(buffer + offset);
                if (record->Action == FILE_ACTION_ADDED || record->Action == FILE_ACTION_MODIFIED ||
                    record->Action == FILE_ACTION_RENAMED_NEW_NAME) {
                    const std::wstring name(record->FileName, record->FileNameLength / sizeof(wchar_t));
                    if (list != nullptr) {
                        if (record->Action != FILE_ACTION_MODIFIED) {
                            std::fprintf(list, "%ls\n", (folder / name).c_str());
                            std::fflush(list);
                        }
                    } else {
                        pending.push_back({folder / name, Clock::now(), 2000});
                    }
                }
                if (record->NextEntryOffset == 0) break;
                offset += record->NextEntryOffset;
            }
            if (!arm()) return 3;
        }
        const Clock::time_point now = Clock::now();
        for (auto file = held.begin(); file != held.end();) {
            if (file->until <= now) {
                CloseHandle(file->handle);
                file = held.erase(file);
            } else {
                ++file;
            }
        }
        std::vector<Pending> later;
        for (Pending& file : pending) {
            if (file.nextTry > now) {
                later.push_back(file);
            } else if (!look(file, quarantine, holdFor, holdProgramFor, held) && --file.triesLeft > 0) {
                file.nextTry = now + milliseconds(5);
                later.push_back(file);
            }
        }
        pending.swap(later);
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if ((argc == 4 || argc == 5) && std::wcscmp(argv[1], L"hold") == 0) {
        const milliseconds holdFor(std::wcstol(argv[3], nullptr, 10));
        return run(false, argv[2], holdFor, argc == 5 ? milliseconds(std::wcstol(argv[4], nullptr, 10)) : holdFor);
    }
    if (argc == 3 && std::wcscmp(argv[1], L"quarantine") == 0) {
        return run(true, argv[2], milliseconds(0), milliseconds(0));
    }
    if (argc == 4 && std::wcscmp(argv[1], L"list") == 0) {
        FILE* list = _wfopen(argv[3], L"wb");
        if (list == nullptr) return 2;
        return run(false, argv[2], milliseconds(0), milliseconds(0), list);
    }
    std::fprintf(stderr,
                 "usage: scanner_helper hold <folder> <milliseconds> [<exe milliseconds>] | quarantine <folder> | list "
                 "<folder> <list file>\n");
    return 2;
}
