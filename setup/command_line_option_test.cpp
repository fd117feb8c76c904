#include "setup/command_line_option.h"

#include <gtest/gtest.h>

namespace quellmark::setup {
namespace {

TEST(CommandLineOptionTest, TakesTheValueInEveryQuotingScriptsUse) {
    const struct {
        const wchar_t* commandLine;
        const wchar_t* name;
        const wchar_t* value;
    } cases[] = {
        {L"setup.exe /S /DISC=C:\\a b\\x.cue /D=C:\\Games\\Quellmark", L"/DISC=", L"C:\\a b\\x.cue"},
        {L"setup.exe /S /DISC=C:\\a b\\x.cue /D=C:\\Games\\Quellmark", L"/D=", L"C:\\Games\\Quellmark"},
        {L"setup.exe /S /DISC=\"C:\\a /b\\x.cue\" /D=C:\\G", L"/DISC=", L"C:\\a /b\\x.cue"},
        {L"\"setup.exe\" \"/DISC=C:\\a /b\\Vantor\u00e9l.cue\" /S", L"/disc=", L"C:\\a /b\\Vantor\u00e9l.cue"},
        {L"setup.exe /S /D=C:\\Games\\", L"/D=", L"C:\\Games\\"},
        {L"setup.exe /S", L"/DISC=", L""},
        {L"setup.exe /S /DISC=", L"/DISC=", L""},
        {L"un.exe /S \"/REMOVE-AFTER=42\" \"/MADE=\" _?=C:\\Q", L"/MADE=", L""},
        {L"un.exe /S \"/REMOVE-AFTER=42\" \"/MADE=C:\\New\" _?=C:\\Q", L"/REMOVE-AFTER=", L"42"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(commandLineOption(test.commandLine, test.name), test.value) << test.commandLine;
    }
}

}  // namespace
}  // namespace quellmark::setup
