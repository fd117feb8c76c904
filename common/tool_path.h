// Folder names the compiler tools can open. The tools open files through the
// ANSI code page, so a name with a character that page lacks would reach them
// mangled; such a folder is handed over by its short (8.3) name instead. The
// builder uses this for every folder it passes to a tool; the launcher's
// support report uses it to say what the tools will see.
#pragma once

#include <cstddef>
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

// The longest paths, in characters, that a program which is not long-path
// aware can open (a file) or create (a folder): MAX_PATH counts the ending
// null. Windows' long-path switch ("LongPathsEnabled") lifts the limit only
// for programs whose manifests ask for it, as ours do; the kit's compilers,
// its Python, the recompiler and the built game open the deepest paths of a
// build and do not, so the limit holds whatever the switch says.
inline constexpr std::size_t longestToolFilePath = 259;
inline constexpr std::size_t longestToolFolderPath = 247;

// Empty when every path below the folder fits those limits, else the reason
// and the limit, for the player. deepestRelativePath is a file below the
// folder; empty, only the folder itself is checked. Setup's folder page and
// the builder ask this with the deepest path a build writes.
std::string longPathProblem(const std::filesystem::path& folder, const std::filesystem::path& deepestRelativePath);

}  // namespace quellmark
