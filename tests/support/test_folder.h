// A fresh temporary folder per test, removed again afterwards.
#pragma once

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "common/files.h"

namespace quellmark::testing {

class TestFolder {
public:
    TestFolder() : TestFolder(std::filesystem::temp_directory_path()) {}
    // A fresh folder inside parent, for a test that needs its files in a particular place.
    explicit TestFolder(const std::filesystem::path& parent) {
        static std::atomic<int> counter{0};
        path_ = parent / (L"qv-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;
    ~TestFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Writes a test's file, making the folders above it first.
inline void writeFileMakingFolders(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    writeFileAtomic(file, bytes);
}

}  // namespace quellmark::testing
