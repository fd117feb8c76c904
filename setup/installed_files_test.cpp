#include "setup/installed_files.h"

#include <gtest/gtest.h>

#include "common/files.h"
#include "tests/support/test_folder.h"

namespace quellmark::setup {
namespace {

using testing::TestFolder;

std::string utf16(const std::wstring& text) {
    std::string bytes;
    for (const wchar_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// The installer reads the list line by line in UTF-16LE; the import adds the
// disc's files to what the installer wrote, once, whatever their case.
TEST(InstalledFilesTest, TheImportAddsWhatTheListLacksAndKeepsTheRest) {
    TestFolder folder;
    writeFileAtomic(installedFilesListPath(folder.path()), utf16(L"QuellmarkLauncher.exe\r\nkit\\caf\u00e9.txt\r\n"));
    recordInstalledFiles(folder.path(), {L"disc\\Quellmark.bin", L"disc\\Quellmark.cue"});
    recordInstalledFiles(folder.path(), {L"DISC\\Quellmark.BIN", L"disc\\Quellmark.cue"});
    EXPECT_EQ(readFileBytes(installedFilesListPath(folder.path())),
              utf16(L"QuellmarkLauncher.exe\r\nkit\\caf\u00e9.txt\r\ndisc\\Quellmark.bin\r\ndisc\\Quellmark.cue\r\n"));
}

TEST(InstalledFilesTest, AFolderWithoutAListGetsNone) {
    TestFolder folder;
    recordInstalledFiles(folder.path(), {L"disc\\Quellmark.cue"});
    EXPECT_FALSE(std::filesystem::exists(installedFilesListPath(folder.path())));
}

}  // namespace
}  // namespace quellmark::setup
