// The files one program writes and the other reads, named in one place: the
// builder writes its log and the build stamp, the launcher reads the stamp to
// decide whether the game is built and shows the log in its support report;
// both read the kit's recipe.
#pragma once

#include <filesystem>

namespace quellmark {

// The folder below the user-data folder that holds the logs.
inline constexpr wchar_t logsFolderName[] = L"logs";

inline std::filesystem::path logsFolder(const std::filesystem::path& userData) { return userData / logsFolderName; }
inline std::filesystem::path buildLogPath(const std::filesystem::path& userData) {
    return logsFolder(userData) / L"build-last.log";
}
inline std::filesystem::path buildStampPath(const std::filesystem::path& gameFolder) {
    return gameFolder / L"build-stamp.json";
}
inline std::filesystem::path kitFolderOf(const std::filesystem::path& installation) { return installation / L"kit"; }
inline std::filesystem::path recipePath(const std::filesystem::path& kitFolder) { return kitFolder / L"recipe.json"; }
// The player's key bindings, which the launcher writes and the game reads,
// and the kit's default layout, which setup copies there on a first install
// and the launcher restores.
inline std::filesystem::path keyBindingsPath(const std::filesystem::path& gameFolder) {
    return gameFolder / L"keybinds.ini";
}
inline std::filesystem::path defaultKeyLayoutPath(const std::filesystem::path& installation) {
    return kitFolderOf(installation) / L"defaults" / L"keybinds.ini";
}

}  // namespace quellmark
