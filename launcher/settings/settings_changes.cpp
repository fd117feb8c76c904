#include "launcher/settings/settings_changes.h"

#include <algorithm>

#include "launcher/settings/settings_files.h"

namespace quellmark::launcher {

void stepSettingValue(LauncherModel& model, int32_t catalogueIndex, int32_t delta) {
    Setting& setting = model.settings.at(static_cast<size_t>(catalogueIndex));
    if (isOffOnToggle(setting)) {
        setting.currentIndex = 1 - setting.currentIndex;
    } else {
        const int32_t last = static_cast<int32_t>(setting.choices.size()) - 1;
        setting.currentIndex = std::clamp(setting.currentIndex + delta, 0, last);
    }
    saveAllSettings(model.settings, model.folders.game);
}

void restoreSectionDefaults(LauncherModel& model, int32_t section) {
    for (Setting& setting : model.settings) {
        if (setting.section == section) setting.currentIndex = setting.defaultIndex;
    }
    saveAllSettings(model.settings, model.folders.game);
}

}  // namespace quellmark::launcher
