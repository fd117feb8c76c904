#include "common/files.h"

#include <windows.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "common/held_files.h"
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

void writeFileAtomic(const std::filesystem::path& path, const std::string& bytes) {
    writeFileAtomic(path, bytes, FilePatience{briefFileWait, {}});
}

void writeFileAtomic(const std::filesystem::path& path, const std::string& bytes, const FilePatience& patience) {
    const auto parent = path.parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent);

    std::filesystem::path temporary = path;
    temporary += L".tmp";
    // Once the temporary exists, every failure removes it again: a full disk
    // must not leave a stray (and possibly partial) "<name>.tmp" beside the
    // player's files.
    const auto removeTemporary = [&] {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
    };
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("Cannot write " + pathToUtf8(path));
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            removeTemporary();
            throw std::runtime_error("Cannot write " + pathToUtf8(path));
        }
    }
    // Anyone who has the target open at this instant (a reader of ours, a
    // virus scanner, a sync tool) makes the move fail until they let go; a
    // program that keeps the file open (a running game program) still fails it.
    const DWORD error = moveFileWaiting(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH, patience);
    if (error != 0) {
        const std::string message = fileFailureMessage("Cannot replace " + pathToUtf8(path), {path, temporary}, error);
        removeTemporary();
        throw std::runtime_error(message);
    }
}

}  // namespace quellmark
