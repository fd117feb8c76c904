// The value of a "/NAME=" option in setup's own command line ("/DISC=" the
// dump, "/D=" the folder, the uninstaller's "/MADE="). Scripts quote it
// either way: /DISC="C:\a b\x.cue" or, as a program that quotes whole
// arguments writes it, "/DISC=C:\a b\x.cue"; unquoted, the value ends at the
// next " /". NSIS itself takes /D= off the command line it hands the script
// and quietly installs into the default folder when it cannot use the one
// given, so setup asks for it here, of the process's own command line,
// which the engine inherits in its environment. Byte-level code: no
// <windows.h>.
#pragma once

#include <string>

namespace quellmark::setup {

// The environment variable that carries the command line to the engine.
inline constexpr wchar_t setupCommandLineVariable[] = L"QUELLMARK_SETUP_COMMAND_LINE";

// The value of name (with its "=", compared without regard to case), or empty.
std::wstring commandLineOption(const std::wstring& commandLine, const std::wstring& name);

}  // namespace quellmark::setup
