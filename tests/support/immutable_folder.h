// Folders in which nothing can be created, replaced or removed: a game folder
// on read-only media, or one the user may not change. The tests run as root
// under Wine, and neither Windows' read-only attribute (Wine lets a move
// replace a read-only file, and root writes into it) nor Linux permissions
// stop root, so the fault comes from the host: the immutable attribute
// (chattr +i), which root too must respect. Cleared again on destruction.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/child_process.h"

namespace quellmark::testing {

class ImmutableFolders {
public:
    // The folders, all of which must exist, given relative to base with "/" between names.
    ImmutableFolders(std::filesystem::path base, std::vector<std::wstring> folders)
        : base_(std::move(base)), folders_(std::move(folders)) {
        locked_ = setAttribute(L"+i", false);
    }
    ImmutableFolders(const ImmutableFolders&) = delete;
    ImmutableFolders& operator=(const ImmutableFolders&) = delete;
    ~ImmutableFolders() { release(); }

    bool ok() const { return locked_; }
    // Makes the folders writable again; true once they are.
    bool release() {
        if (!locked_) return true;
        locked_ = !setAttribute(L"-i", true);
        return !locked_;
    }

private:
    // Runs the host's chattr in the base folder and waits until a file can
    // (or cannot) be created in every folder: Wine cannot wait for a host program.
    bool setAttribute(const std::wstring& change, bool writableWanted) const {
        std::wstring commandLine = L"chattr " + change;
        for (const std::wstring& folder : folders_) commandLine += L" " + folder;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        const std::wstring chattr = L"Z:\\usr\\bin\\chattr";
        PROCESS_INFORMATION info{};
        try {
            // Wine's occasional refusal of a start is tried again, as the programs do.
            info = startRetryingRefusals(chattr, nullptr, [&](HANDLE, PROCESS_INFORMATION& started) -> DWORD {
                return CreateProcessW(chattr.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                      base_.c_str(), &startup, &started)
                           ? 0
                           : GetLastError();
            });
        } catch (const std::exception&) {
            return false;
        }
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
        for (int pass = 0; pass < 100; ++pass) {
            bool allAsWanted = true;
            for (const std::wstring& folder : folders_) allAsWanted = allAsWanted && writable(base_ / folder) == writableWanted;
            if (allAsWanted) return true;
            Sleep(50);
        }
        return false;
    }

    static bool writable(const std::filesystem::path& folder) {
        const std::filesystem::path probe = folder / L"immutable-probe";
        HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        CloseHandle(file);
        return true;
    }

    std::filesystem::path base_;
    std::vector<std::wstring> folders_;
    bool locked_ = false;
};

}  // namespace quellmark::testing
