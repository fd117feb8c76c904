#include "setup/long_path_check.h"

#include <gtest/gtest.h>

#include <string>

namespace quellmark::setup {
namespace {

namespace fs = std::filesystem;

// "C:\" and then a folder name, length characters in all.
fs::path folderOfLength(std::size_t length, const std::wstring& end = L"") {
    return fs::path(L"C:\\" + std::wstring(length - 3 - end.size(), L'q') + end);
}

TEST(LongPathCheckTest, TheDeepestFileAndItsFolderMustFitWithLongPathsOnOrOff) {
    const fs::path deepest = L"kit\\include\\a_long_header_name.h";  // 32 characters, its folder 11
    const struct {
        fs::path folder;
        fs::path deepest;
        std::string reason;  // empty: the folder fits
    } cases[] = {
        {L"C:\\Games\\Quellmark Vantorel", deepest, ""},
        // The file at 259 characters fits, at 260 it does not.
        {folderOfLength(259 - 33), deepest, ""},
        {folderOfLength(260 - 33), deepest, "files below it would have paths of 260 characters, and the build's compilers and tools allow 259"},
        // A short file name in a folder of 247 characters fits, in one of 248 it does not.
        {folderOfLength(247 - 22), L"kit\\toolchain\\include\\h", ""},
        {folderOfLength(248 - 22), L"kit\\toolchain\\include\\h",
         "folders below it would have paths of 248 characters, and the build's compilers and tools allow 247"},
        // A separator the player typed at the end is not counted twice.
        {folderOfLength(259 - 32, L"\\"), deepest, ""},
        {L"C:\\", deepest, ""},
        // Nothing below it known: the folder itself must fit.
        {folderOfLength(247), L"", ""},
        {folderOfLength(248), L"", "folders below it would have paths of 248 characters"},
        // The tools that open these paths are not long-path aware: with
        // Windows' long paths on, depth is still a reason.
        {folderOfLength(1000), deepest, "folders below it would have paths of 1012 characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.string().size());
        const std::string problem = longPathProblem(c.folder, c.deepest);
        if (c.reason.empty()) {
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_NE(problem.find(c.reason), std::string::npos) << problem;
            EXPECT_NE(problem.find("whether long paths are turned on in Windows or not. Choose a shorter folder"),
                      std::string::npos)
                << problem;
        }
    }
}

}  // namespace
}  // namespace quellmark::setup
