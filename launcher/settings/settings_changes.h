// Changes to the settings made from the window. Every change is saved at
// once into all three settings files, so the game finds it at its next start
// whatever the launcher does afterwards.
#pragma once

#include <cstdint>
#include <filesystem>

#include "launcher/settings/settings_catalogue.h"

namespace quellmark::launcher {

// Steps a value setting by -1 or +1 (toggles flip whatever the direction,
// lists clamp at their ends) and saves; a save that fails throws.
void stepSettingValue(SettingsCatalogue& settings, int32_t catalogueIndex, int32_t delta,
                      const std::filesystem::path& gameFolder);
// Puts every setting of a section back to its default and saves; a save that fails throws.
void restoreSectionDefaults(SettingsCatalogue& settings, int32_t section, const std::filesystem::path& gameFolder);

}  // namespace quellmark::launcher
