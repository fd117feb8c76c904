// Where things sit in an installation, and how the game is started there.
// The builder places the game and starts it once headless; the launcher
// checks the disc, starts the builder and starts the game for play: both
// name these paths and the game's options from here.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quellmark {

inline constexpr wchar_t gameExecutableName[] = L"QuellmarkVantorel.exe";
inline constexpr wchar_t launcherExecutableName[] = L"QuellmarkLauncher.exe";
// The launcher's single-instance mutex: a second launcher brings the first
// one's window forward, and setup refuses to replace the programs while it
// is held (the launcher, and so the game, runs).
inline constexpr wchar_t launcherInstanceMutexName[] = L"Local\\QuellmarkVantorel.Launcher";
// The game configuration, at the top of an installation and copied into the work folder.
inline constexpr wchar_t gameConfigName[] = L"game.toml";
// The memory cards' folder below the user-data folder (the builder's first start uses its own).
inline constexpr wchar_t savesFolderName[] = L"saves";

inline std::filesystem::path gameFolderOf(const std::filesystem::path& installation) { return installation / L"game"; }
inline std::filesystem::path discImagePath(const std::filesystem::path& installation) {
    return installation / L"disc" / L"Quellmark.bin";
}
inline std::filesystem::path cueSheetPath(const std::filesystem::path& installation) {
    return installation / L"disc" / L"Quellmark.cue";
}
inline std::filesystem::path gameConfigPath(const std::filesystem::path& installation) {
    return installation / gameConfigName;
}
inline std::filesystem::path builderExecutablePath(const std::filesystem::path& installation) {
    return installation / L"QuellmarkBuilder.exe";
}
inline std::filesystem::path gameExecutablePath(const std::filesystem::path& gameFolder) {
    return gameFolder / gameExecutableName;
}
// Where a build leaves the kernel code the game loads at start: one folder
// below it per recipe "cache_dir".
inline std::filesystem::path kernelCacheRoot(const std::filesystem::path& gameFolder) { return gameFolder / L"cache"; }
inline std::filesystem::path savesFolder(const std::filesystem::path& userData) { return userData / savesFolderName; }

// The path between double quotes, unescaped (Windows paths cannot hold quotes).
std::wstring wrapInQuotes(const std::filesystem::path& path);

// How the paths among the game's arguments are written. The builder hands
// the list to buildCommandLine, which quotes an argument only where the C
// runtime needs it; the launcher joins the list with blanks itself and puts
// every path between double quotes.
enum class GamePathText { Plain, Quoted };

// The game's whole argument list, its executable first: the game folder's
// executable, "--no-launcher", "--game" and the installation's configuration,
// "--disc" and its cue sheet, "--memcard-dir" and memoryCards, then
// "--headless" when asked.
std::vector<std::wstring> gameArguments(const std::filesystem::path& installation,
                                        const std::filesystem::path& gameFolder,
                                        const std::filesystem::path& memoryCards, bool headless, GamePathText paths);

}  // namespace quellmark
