#include "common/tool_path.h"

#include <gtest/gtest.h>

#include <string>

namespace quellmark {
namespace {

namespace fs = std::filesystem;

TEST(ToolPathTest, FitDependsOnTheCodePage) {
    struct Case {
        const wchar_t* text;
        bool fitsWestern;
    };
    const Case cases[] = {
        {L"C:\\Games\\Quellmark Vantorel", true},
        {L"C:\\Jeux\\Quellmark \u00e9t\u00e9", true},
        {L"C:\\\u30b2\u30fc\u30e0\\Quellmark", false},
        {L"C:\\Games\\\u2603", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textFitsCodePage(c.text, 1252), c.fitsWestern) << static_cast<const void*>(c.text);
        // A system whose ANSI code page is UTF-8 hands every name over unchanged.
        EXPECT_TRUE(textFitsCodePage(c.text, kUtf8CodePage));
    }
}

// "C:\" and then a folder name, length characters in all.
fs::path folderOfLength(std::size_t length, const std::wstring& end = L"") {
    return fs::path(L"C:\\" + std::wstring(length - 3 - end.size(), L'q') + end);
}

TEST(ToolPathTest, TheDeepestFileAndItsFolderMustFitWithLongPathsOnOrOff) {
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
}  // namespace quellmark
