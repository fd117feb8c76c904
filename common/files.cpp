#include "common/files.h"

#include <windows.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "common/text.h"
#include "common/win_handle.h"

namespace quellmark {

std::string readFileBytes(const std::filesystem::path& path) {
    // Read through the system rather than a stream: a stream may take a read
    // error (a locked range, a vanished network share) for the end of the
    // file, and whoever writes the bytes back would then cut the file.
    // Delete sharing too: a file being replaced at this instant
    // (writeFileAtomic) is held open for delete, and the read must not fail then.
    const auto failure = [&path] { return std::runtime_error("Cannot read " + pathToUtf8(path)); };
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) throw failure();
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) throw failure();
    // One byte more than the size: the read that finds the end needs room.
    // A file that grew since then is read on to its new end.
    std::string bytes(static_cast<size_t>(size.QuadPart) + 1, '\0');
    size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) bytes.resize(bytes.size() * 2);
        constexpr size_t chunk = 1u << 24;
        DWORD read = 0;
        if (!ReadFile(file.get(), bytes.data() + filled, static_cast<DWORD>(std::min(chunk, bytes.size() - filled)),
                      &read, nullptr)) {
            throw failure();
        }
        if (read == 0) break;
        filled += read;
    }
    bytes.resize(filled);
    return bytes;
}

namespace {

constexpr DWORD replaceRetryMs = 10;
constexpr DWORD replaceRetryLimitMs = 1000;

}  // namespace

void writeFileAtomic(const std::filesystem::path& path, const std::string& bytes) {
    const auto parent = path.parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent);

    std::filesystem::path temporary = path;
    temporary += L".tmp";
    // Once the temporary exists, every failure removes it again: a full disk
    // must not leave a stray (and possibly partial) "<name>.tmp" beside the
    // player's files.
    const auto failWithoutTemporary = [&](const char* what) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return std::runtime_error(what + pathToUtf8(path));
    };
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("Cannot write " + pathToUtf8(path));
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) throw failWithoutTemporary("Cannot write ");
    }
    // Anyone who has the target open at this instant (a reader of ours, the
    // game, a virus scanner) makes the move fail. Such opens last moments, so
    // the move is tried again for a while; a program that keeps the file
    // open (a running game program) still fails it.
    for (DWORD waited = 0;; waited += replaceRetryMs) {
        if (MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return;
        const DWORD error = GetLastError();
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || waited >= replaceRetryLimitMs) {
            throw failWithoutTemporary("Cannot replace ");
        }
        Sleep(replaceRetryMs);
    }
}

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    const auto identity = [](const std::filesystem::path& path, BY_HANDLE_FILE_INFORMATION& info) {
        const UniqueHandle file(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        return file && GetFileInformationByHandle(file.get(), &info);
    };
    BY_HANDLE_FILE_INFORMATION first{}, second{};
    return identity(a, first) && identity(b, second) && first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

}  // namespace quellmark
