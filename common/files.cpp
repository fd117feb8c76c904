#include "common/files.h"

#include <windows.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "common/text.h"

namespace quellmark {

std::string readFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot read " + pathToUtf8(path));
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFileAtomic(const std::filesystem::path& path, const std::string& bytes) {
    const auto parent = path.parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent);

    std::filesystem::path temporary = path;
    temporary += L".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("Cannot write " + pathToUtf8(path));
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) throw std::runtime_error("Cannot write " + pathToUtf8(path));
    }
    if (!MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        throw std::runtime_error("Cannot replace " + pathToUtf8(path));
    }
}

}  // namespace quellmark
