#include "launcher/settings/settings_files.h"

#include <cmath>
#include <cstdlib>

#include "common/text.h"

namespace quellmark::launcher {
namespace {

struct Feature {
    const char* packageId;
    const char* featureId;
    const char* settingKey;
};

constexpr Feature features[] = {
    {"quellmark.presentation.widescreen", "widescreen", "widescreen"},
    {"quellmark.presentation.widescreen", "mouselook", "mouselook"},
    {"quellmark.presentation.widescreen", "wheel_select", "wheel_select"},
    {"psx.enhancement.fast-loading", "fast-loading", "fast_loading"},
};

std::string quoted(const std::string& text) { return "\"" + text + "\""; }
std::string trueFalse(bool on) { return on ? "true" : "false"; }

void removeIniKey(LineFile& lines, const std::string& section, const std::string& key) {
    const auto body = findSectionBody(lines, section);
    if (!body) return;
    for (size_t i = body->begin; i < body->end; ++i) {
        if (lineHasKey(lines[i], key)) {
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

// The stick deadzone as the game counts it: a fraction of the full axis range 0 to 32767.
std::string deadzoneUnits(const std::string& fraction) {
    return std::to_string(std::lround(std::strtod(fraction.c_str(), nullptr) * 32767.0));
}

void applyGameSettings(LineFile& lines, const SettingsCatalogue& catalogue) {
    const auto value = [&](const char* key) -> const std::string& { return currentValue(findSetting(catalogue, key)); };
    const auto on = [&](const char* key) { return isOn(findSetting(catalogue, key)); };

    setIniValue(lines, "video", "fullscreen", value("window_mode"));
    // Automatic leaves the width to the game, so an older fixed width must go.
    if (value("window_width").empty()) {
        removeIniKey(lines, "video", "window_width");
    } else {
        setIniValue(lines, "video", "window_width", value("window_width"));
    }
    setIniValue(lines, "video", "vsync", quoted(value("vsync")));
    setIniValue(lines, "video", "low_latency_input", trueFalse(on("low_latency")));
    setIniValue(lines, "video", "supersampling", value("resolution"));
    // The game has no "smart" mode of its own: the launcher turns it on through the environment.
    setIniValue(lines, "video", "texture_filtering", quoted(value("filter") == "bilinear" ? "bilinear" : "nearest"));
    setIniValue(lines, "video", "antialiasing", trueFalse(on("smooth_scaling")));
    setIniValue(lines, "video", "fmv_filter", quoted(value("fmv_filter")));
    setIniValue(lines, "video", "geometry_correction", trueFalse(on("geometry")));
    setIniValue(lines, "video", "perspective_texturing", trueFalse(on("perspective")));
    setIniValue(lines, "video", "crt_filter", quoted(value("screen")));
    setIniValue(lines, "video", "scanlines", trueFalse(on("scanlines")));
    if (on("scanlines")) setIniValue(lines, "video", "scanline_strength", value("scanlines"));
    setIniValue(lines, "audio", "frequency", value("frequency"));
    setIniValue(lines, "audio", "spu_hq", trueFalse(on("spu_hq")));
    setIniValue(lines, "controller", "p1_device", quoted(value("pad")));
    setIniValue(lines, "controller", "p1_deadzone", deadzoneUnits(value("deadzone")));
}

}  // namespace

std::filesystem::path launcherSettingsPath(const std::filesystem::path& gameFolder) {
    return gameFolder / L"launcher.ini";
}

std::filesystem::path gameSettingsPath(const std::filesystem::path& gameFolder) {
    return gameFolder / L"settings.toml";
}

std::filesystem::path featureStatePath(const std::filesystem::path& gameFolder) {
    return gameFolder / L"mods" / L"state.toml";
}

void loadLauncherSettings(SettingsCatalogue& catalogue, const std::filesystem::path& gameFolder) {
    const LineFile lines = readLines(launcherSettingsPath(gameFolder));
    for (Setting& setting : catalogue) {
        if (setting.isAction) continue;
        const auto stored = getIniValue(lines, "settings", setting.key);
        if (!stored) continue;
        for (size_t i = 0; i < setting.choices.size(); ++i) {
            if (setting.choices[i].value == *stored) setting.currentIndex = static_cast<int32_t>(i);
        }
    }
}

void saveAllSettings(const SettingsCatalogue& catalogue, const std::filesystem::path& gameFolder) {
    LineFile launcherLines = readLines(launcherSettingsPath(gameFolder));
    if (launcherLines.empty()) launcherLines.push_back("# Quellmark Vantorel launcher settings. Change them in the launcher.");
    for (const Setting& setting : catalogue) {
        if (!setting.isAction) setIniValue(launcherLines, "settings", setting.key, currentValue(setting));
    }
    writeLines(launcherSettingsPath(gameFolder), launcherLines);

    LineFile gameLines = readLines(gameSettingsPath(gameFolder));
    applyGameSettings(gameLines, catalogue);
    writeLines(gameSettingsPath(gameFolder), gameLines);

    const auto statePath = featureStatePath(gameFolder);
    LineFile stateLines = readLines(statePath);
    if (stateLines.empty()) stateLines.push_back("format_version = 2");
    for (const Feature& feature : features) {
        updateFeature(stateLines, feature.packageId, feature.featureId, isOn(findSetting(catalogue, feature.settingKey)));
    }
    std::filesystem::create_directories(statePath.parent_path());
    writeLines(statePath, stateLines);
}

void updateFeature(LineFile& lines, const std::string& packageId, const std::string& featureId, bool enabled) {
    const std::string enabledLine = "enabled = " + trueFalse(enabled);
    for (size_t header = 0; header < lines.size(); ++header) {
        if (trimBlanks(lines[header]) != "[[feature]]") continue;
        size_t end = header + 1;
        while (end < lines.size() && !trimBlanks(lines[end]).starts_with("[")) ++end;

        bool packageFound = false;
        bool featureFound = false;
        size_t enabledAt = end;  // end: the block has no "enabled" line
        for (size_t i = header + 1; i < end; ++i) {
            const std::string trimmed = trimBlanks(lines[i]);
            if (lineHasKey(lines[i], "package_id") && trimmed.find(quoted(packageId)) != std::string::npos) {
                packageFound = true;
            }
            if (lineHasKey(lines[i], "id") && trimmed.find(quoted(featureId)) != std::string::npos) featureFound = true;
            if (lineHasKey(lines[i], "enabled")) enabledAt = i;
        }
        if (!packageFound || !featureFound) {
            header = end - 1;
            continue;
        }
        if (enabledAt < end) {
            lines[enabledAt] = enabledLine;
        } else {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(end), enabledLine);
        }
        return;
    }
    lines.emplace_back();
    lines.push_back("[[feature]]");
    lines.push_back("package_id = " + quoted(packageId));
    lines.push_back("id = " + quoted(featureId));
    lines.push_back(enabledLine);
}

}  // namespace quellmark::launcher
