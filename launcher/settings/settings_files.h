// The three files the settings live in, all in the game folder: launcher.ini
// (the launcher's own record of every choice), settings.toml and
// mods\state.toml (what the game reads at its next start). Each save rewrites
// only the lines the launcher owns and keeps everything else.
#pragma once

#include <filesystem>
#include <string>

#include "launcher/settings/line_file.h"
#include "launcher/settings/settings_catalogue.h"

namespace quellmark::launcher {

std::filesystem::path launcherSettingsPath(const std::filesystem::path& gameFolder);
std::filesystem::path gameSettingsPath(const std::filesystem::path& gameFolder);   // settings.toml
std::filesystem::path featureStatePath(const std::filesystem::path& gameFolder);   // mods\state.toml

// Restores the current choices from launcher.ini; unknown or missing values keep what is current.
void loadLauncherSettings(SettingsCatalogue& catalogue, const std::filesystem::path& gameFolder);
// Rewrites launcher.ini, settings.toml and mods\state.toml, in that order; the first error escapes.
void saveAllSettings(const SettingsCatalogue& catalogue, const std::filesystem::path& gameFolder);

// Sets "enabled" in the [[feature]] block of that package and feature, appending a block when there is none.
void updateFeature(LineFile& lines, const std::string& packageId, const std::string& featureId, bool enabled);

}  // namespace quellmark::launcher
