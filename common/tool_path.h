// Folder names the compiler tools can open. The tools open files through the
// ANSI code page, so a name with a character that page lacks would reach them
// mangled; such a folder is handed over by its short (8.3) name instead. The
// builder uses this for every folder it passes to a tool; the launcher's
// support report uses it to say what the tools will see.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quellmark {

constexpr unsigned kUtf8CodePage = 65001;

// Why a build stops when a folder has no form the tools can open.
inline constexpr char unusableFolderMessage[] =
    "The installation folder name contains characters the build tools cannot use. Install into a folder such as "
    "C:\\Games\\Quellmark Vantorel.";

// True when every character of text survives the code page unchanged. On a
// system whose ANSI code page is UTF-8 every name fits.
bool textFitsCodePage(const std::wstring& text, unsigned codePage);
// The path itself when it fits the system's ANSI code page, else its short
// form when that fits; nothing when neither can be handed to the tools.
std::optional<std::filesystem::path> toolSafeForm(const std::filesystem::path& path);

}  // namespace quellmark
