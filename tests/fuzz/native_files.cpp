// common/files.h for the native fuzz build. The product's implementation
// talks to Win32 (CreateFileW, MoveFileExW); the line files and key bindings
// only need its contract, which the standard library gives on Linux with the
// same messages: a whole file or "Cannot read", and a replacement through a
// ".tmp" sibling or "Cannot write" / "Cannot replace". Test-only.
#include "common/files.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace quellmark {

std::string readFileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("Cannot read " + path.string());
    std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) throw std::runtime_error("Cannot read " + path.string());
    return bytes;
}

void writeFileAtomic(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file) throw std::runtime_error("Cannot write " + path.string());
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        file.close();
        if (!file) throw std::runtime_error("Cannot write " + path.string());
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) throw std::runtime_error("Cannot replace " + path.string());
}

}  // namespace quellmark
