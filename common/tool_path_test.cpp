#include "common/tool_path.h"

#include <gtest/gtest.h>

namespace quellmark {
namespace {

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

}  // namespace
}  // namespace quellmark
