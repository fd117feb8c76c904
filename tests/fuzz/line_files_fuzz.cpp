// The line-file toolkit and the code that edits files in place with it:
// launcher.ini, settings.toml and mods\state.toml (settings files) and
// keybinds.ini (key bindings). The input is the text of a file, hand-edited
// or damaged; every one of those files starts out with it. What must hold:
// a value that was set reads back, a feature update applied twice changes
// nothing more, and what a save wrote loads back as what was saved.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/files.h"
#include "launcher/settings/key_bindings.h"
#include "launcher/settings/line_file.h"
#include "launcher/settings/settings_catalogue.h"
#include "launcher/settings/settings_files.h"
#include "tests/fuzz/fuzz_support.h"

using namespace quellmark;
using namespace quellmark::fuzz;
using namespace quellmark::launcher;

namespace {

// A game folder of this process's own below the temporary folder.
class ScratchGameFolder {
public:
    ScratchGameFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quellmark-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) propertyBroken("a scratch folder can be made");
        path_ = pattern;
    }
    ~ScratchGameFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

const std::filesystem::path& gameFolder() {
    static const ScratchGameFolder folder;
    return folder.path();
}

// Sections and keys of the real files, with the near misses that matter: a
// key that is a prefix of another, a toml array-of-tables header.
struct Probe {
    const char* section;
    const char* key;
    const char* value;
};
constexpr Probe probes[] = {
    {"settings", "fps", "1"},          {"settings", "window_width", ""}, {"video", "vsync", "\"on\" and off"},
    {"player1", "l1", "Tab, Left Shift"}, {"player1", "l", "x = y"},     {"[feature]", "enabled", "true"},
    {"", "format_version", "2"},
};

void setValuesReadBack(const LineFile& lines) {
    for (const Probe& probe : probes) {
        LineFile edited = lines;
        setIniValue(edited, probe.section, probe.key, probe.value);
        require(getIniValue(edited, probe.section, probe.key) == std::optional<std::string>(probe.value),
                "a value that was set reads back");
        require(edited.size() >= lines.size() && edited.size() <= lines.size() + 3, "setting adds at most three lines");
    }
}

void featureUpdatesSettle(const LineFile& lines) {
    for (const bool enabled : {true, false}) {
        LineFile once = lines;
        updateFeature(once, "quellmark.presentation.widescreen", "mouselook", enabled);
        LineFile twice = once;
        updateFeature(twice, "quellmark.presentation.widescreen", "mouselook", enabled);
        require(once == twice, "a feature update applied twice changes nothing more");
    }
}

// The catalogue is built once; each load starts from its defaults, as at start-up.
SettingsCatalogue& loadedCatalogue() {
    static SettingsCatalogue catalogue = [] {
        SettingsCatalogue built;
        buildSettingsCatalogue(built);
        return built;
    }();
    for (Setting& setting : catalogue) setting.currentIndex = setting.defaultIndex;
    loadLauncherSettings(catalogue, gameFolder());
    return catalogue;
}

std::vector<int32_t> choicesOf(const SettingsCatalogue& catalogue) {
    std::vector<int32_t> choices;
    for (const Setting& setting : catalogue) choices.push_back(setting.currentIndex);
    return choices;
}

void settingsSurviveASave() {
    SettingsCatalogue& catalogue = loadedCatalogue();
    const std::vector<int32_t> saved = choicesOf(catalogue);
    saveAllSettings(catalogue, gameFolder());
    require(choicesOf(loadedCatalogue()) == saved, "saved settings load back");
}

// A stored value wrapped in double quotes loses them when it is read, so
// such a binding cannot come back unchanged; every other one must.
bool survivesQuoting(const std::array<std::string, 2>& slots) {
    const std::string stored = slots[1] == "None" ? slots[0] : slots[0] + ", " + slots[1];
    return stored.size() < 2 || stored.front() != '"' || stored.back() != '"';
}

void bindingsSurviveASave() {
    KeyBindings loaded;
    loadKeyBindings(loaded, gameFolder());
    saveKeyBindings(loaded, gameFolder());
    KeyBindings reloaded;
    loadKeyBindings(reloaded, gameFolder());
    for (size_t row = 0; row < loaded.slots.size(); ++row) {
        if (survivesQuoting(loaded.slots[row])) require(reloaded.slots[row] == loaded.slots[row], "saved bindings load back");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = bytesOf(data, size);
    const std::filesystem::path& game = gameFolder();
    for (const auto& file : {launcherSettingsPath(game), game / "settings.toml", game / "mods" / "state.toml",
                             keyBindingsPath(game)}) {
        writeFileAtomic(file, text);
    }
    const LineFile lines = readLines(keyBindingsPath(game));
    setValuesReadBack(lines);
    featureUpdatesSettle(lines);
    settingsSurviveASave();
    bindingsSurviveASave();
    return 0;
}
