// A file that opens but refuses to be read, the fault a reader meets when a
// disk fails or another program holds part of the file locked. Wine does not
// enforce byte-range locks on reads, so the fault comes from the host system
// the tests run on: a link, made with the host's ln, to a kernel file that
// the test user (root) may open but not read. The kernel file is writable,
// so the link counts as an ordinary file that a save could replace.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

namespace quellmark::testing {

class UnreadableFile {
public:
    // Puts the link at path; its folder must exist.
    explicit UnreadableFile(std::filesystem::path path) : path_(std::move(path)) {
        made_ = runOnHost(L"ln -s /proc/self/clear_refs " + path_.filename().native(), true);
    }
    UnreadableFile(const UnreadableFile&) = delete;
    UnreadableFile& operator=(const UnreadableFile&) = delete;
    // Wine resolves a link before it deletes, so only the host can remove it.
    ~UnreadableFile() { runOnHost(L"rm -f " + path_.filename().native(), false); }

    bool ok() const { return made_; }

private:
    // Runs a host program in the file's folder and waits until the file is
    // there (or gone): Wine cannot wait for a host program itself.
    bool runOnHost(std::wstring commandLine, bool fileWanted) const {
        const std::wstring program = L"Z:\\usr\\bin\\" + commandLine.substr(0, commandLine.find(L' '));
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            path_.parent_path().c_str(), &startup, &info)) {
            return false;
        }
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
        for (int pass = 0; pass < 100; ++pass) {
            if ((GetFileAttributesW(path_.c_str()) != INVALID_FILE_ATTRIBUTES) == fileWanted) return true;
            Sleep(50);
        }
        return false;
    }

    std::filesystem::path path_;
    bool made_ = false;
};

}  // namespace quellmark::testing
