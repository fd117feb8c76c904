#include "launcher/settings/settings_changes.h"

#include <algorithm>

#include "launcher/settings/settings_files.h"

namespace quellmark::launcher {

void stepSettingValue(SettingsCatalogue& settings, int32_t catalogueIndex, int32_t delta,
                      const std::filesystem::path& gameFolder) {
    Setting& setting = settings.at(static_cast<size_t>(catalogueIndex));
    if (isOffOnToggle(setting)) {
        setting.currentIndex = 1 - setting.currentIndex;
    } else {
        const int32_t last = static_cast<int32_t>(setting.choices.size()) - 1;
        setting.currentIndex = std::clamp(setting.currentIndex + delta, 0, last);
    }
    saveAllSettings(settings, gameFolder);
}

void restoreSectionDefaults(SettingsCatalogue& settings, int32_t section, const std::filesystem::path& gameFolder) {
    for (Setting& setting : settings) {
        if (setting.section == section) setting.currentIndex = setting.defaultIndex;
    }
    saveAllSettings(settings, gameFolder);
}

}  // namespace quellmark::launcher
