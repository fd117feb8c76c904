#include "launcher/settings/settings_files.h"

#include <gtest/gtest.h>

#include "common/files.h"
#include "common/text.h"
#include "tests/support/error_message.h"
#include "tests/support/test_folder.h"
#include "tests/support/unreadable_file.h"

namespace quellmark::launcher {
namespace {

using testing::errorMessage;
using testing::UnreadableFile;
using testing::TestFolder;

const char defaultLauncherIni[] =
    "# Quellmark Vantorel launcher settings. Change them in the launcher.\n"
    "\n"
    "[settings]\n"
    "window_mode = 1\n"
    "window_width = \n"
    "widescreen = 1\n"
    "vsync = immediate\n"
    "low_latency = 1\n"
    "resolution = 4\n"
    "filter = smart\n"
    "tile_blend = 1\n"
    "crack_fill = 1\n"
    "geometry = 1\n"
    "perspective = 1\n"
    "fmv_filter = bicubic\n"
    "fmv_fill = 1\n"
    "screen = raw\n"
    "scanlines = 0\n"
    "smooth_scaling = 0\n"
    "mouselook = 1\n"
    "mouse_sens = 0.30\n"
    "smooth_yaw = 1\n"
    "wheel_select = 1\n"
    "pad = auto\n"
    "deadzone = 0.10\n"
    "frequency = 44100\n"
    "spu_hq = 0\n"
    "overclock = 300\n"
    "interp = \n"
    "ff_speed = 4\n"
    "fps = 0\n"
    "fast_loading = 0\n";

const char defaultSettingsToml[] =
    "[video]\n"
    "fullscreen = 1\n"
    "vsync = \"immediate\"\n"
    "low_latency_input = true\n"
    "supersampling = 4\n"
    "texture_filtering = \"nearest\"\n"
    "antialiasing = false\n"
    "fmv_filter = \"bicubic\"\n"
    "geometry_correction = true\n"
    "perspective_texturing = true\n"
    "crt_filter = \"raw\"\n"
    "scanlines = false\n"
    "\n"
    "[audio]\n"
    "frequency = 44100\n"
    "spu_hq = false\n"
    "\n"
    "[controller]\n"
    "p1_device = \"auto\"\n"
    "p1_deadzone = 3277\n";

const char defaultStateToml[] =
    "format_version = 2\n"
    "\n"
    "[[feature]]\n"
    "package_id = \"quellmark.presentation.widescreen\"\n"
    "id = \"widescreen\"\n"
    "enabled = true\n"
    "\n"
    "[[feature]]\n"
    "package_id = \"quellmark.presentation.widescreen\"\n"
    "id = \"mouselook\"\n"
    "enabled = true\n"
    "\n"
    "[[feature]]\n"
    "package_id = \"quellmark.presentation.widescreen\"\n"
    "id = \"wheel_select\"\n"
    "enabled = true\n"
    "\n"
    "[[feature]]\n"
    "package_id = \"psx.enhancement.fast-loading\"\n"
    "id = \"fast-loading\"\n"
    "enabled = false\n";

class SettingsFilesTest : public ::testing::Test {
protected:
    SettingsFilesTest() { buildSettingsCatalogue(catalogue); }

    void choose(const char* key, const std::string& value) {
        Setting& setting = findSetting(catalogue, key);
        for (size_t i = 0; i < setting.choices.size(); ++i) {
            if (setting.choices[i].value == value) setting.currentIndex = static_cast<int32_t>(i);
        }
        ASSERT_EQ(currentValue(setting), value) << key;
    }
    std::string read(const wchar_t* name) { return readFileBytes(folder / name); }
    void write(const wchar_t* name, const std::string& bytes) { writeFileAtomic(folder / name, bytes); }
    // The settings.toml line that holds the key, or "" when there is none.
    std::string gameLine(const std::string& key) {
        for (const std::string& line : readLines(folder / L"settings.toml")) {
            if (lineHasKey(line, key)) return line;
        }
        return "";
    }

    TestFolder folder;
    SettingsCatalogue catalogue;
};

TEST_F(SettingsFilesTest, DefaultsWrittenFromScratch) {
    saveAllSettings(catalogue, folder.path());
    EXPECT_EQ(read(L"launcher.ini"), defaultLauncherIni);
    EXPECT_EQ(read(L"settings.toml"), defaultSettingsToml);
    EXPECT_EQ(read(L"mods\\state.toml"), defaultStateToml);

    // Saving again changes nothing.
    saveAllSettings(catalogue, folder.path());
    EXPECT_EQ(read(L"launcher.ini"), defaultLauncherIni);
    EXPECT_EQ(read(L"settings.toml"), defaultSettingsToml);
    EXPECT_EQ(read(L"mods\\state.toml"), defaultStateToml);
}

TEST_F(SettingsFilesTest, LoadRestoresOnlyExactStoredValues) {
    write(L"launcher.ini",
          "[settings]\r\n"
          "window_width = \r\n"
          "interp =\r\n"
          "   filter = \"bilinear\"\r\n"
          "fmv_filter = Bilinear\r\n"
          "overclock = 425\r\n"
          "deadzone = 0.05\r\n"
          "bindings = Open\r\n"
          "[other]\r\n"
          "fps = 1\r\n");
    // Values that differ from the defaults, so a restore to the empty value shows.
    choose("window_width", "1920");
    choose("interp", "0");
    loadLauncherSettings(catalogue, folder.path());
    EXPECT_EQ(currentValue(findSetting(catalogue, "window_width")), "");
    EXPECT_EQ(currentValue(findSetting(catalogue, "interp")), "");
    EXPECT_EQ(currentValue(findSetting(catalogue, "filter")), "bilinear");
    EXPECT_EQ(currentValue(findSetting(catalogue, "fmv_filter")), "bicubic");
    EXPECT_EQ(currentValue(findSetting(catalogue, "overclock")), "300");
    EXPECT_EQ(currentValue(findSetting(catalogue, "deadzone")), "0.05");
    EXPECT_EQ(findSetting(catalogue, "bindings").currentIndex, 0);
    EXPECT_FALSE(isOn(findSetting(catalogue, "fps")));

    SettingsCatalogue untouched;
    buildSettingsCatalogue(untouched);
    loadLauncherSettings(untouched, folder / L"nowhere");
    for (const Setting& setting : untouched) EXPECT_EQ(setting.currentIndex, setting.defaultIndex) << setting.key;
}

TEST_F(SettingsFilesTest, LauncherIniKeepsForeignLines) {
    write(L"launcher.ini",
          "; mine\r\n"
          "[window]\r\n"
          "x = 5\r\n"
          "   fps = 1\r\n");
    choose("fps", "1");
    saveAllSettings(catalogue, folder.path());
    const LineFile lines = readLines(folder / L"launcher.ini");
    ASSERT_GE(lines.size(), 34u);
    EXPECT_EQ(LineFile(lines.begin(), lines.begin() + 6), (LineFile{"; mine", "[window]", "x = 5", "   fps = 1", "", "[settings]"}));
    EXPECT_EQ(getIniValue(lines, "settings", "fps"), "1");
    EXPECT_EQ(read(L"launcher.ini").find('\r'), std::string::npos);

    // Within the section, indented key lines are replaced unindented; a longer key is not the same key.
    write(L"launcher.ini", "[settings]\n   fps = 0\nfpsx = 1\n\n[next]\n");
    saveAllSettings(catalogue, folder.path());
    const LineFile again = readLines(folder / L"launcher.ini");
    EXPECT_EQ(again[1], "fps = 1");
    EXPECT_EQ(again[2], "fpsx = 1");
    EXPECT_EQ(LineFile(again.end() - 2, again.end()), (LineFile{"", "[next]"}));
}

TEST_F(SettingsFilesTest, GameSettingsFollowTheCatalogue) {
    write(L"settings.toml",
          "# game's own\r\n"
          "[video]\r\n"
          "window_width = 800\r\n"
          "scanline_strength = 0.5\r\n"
          "hdr = true\r\n"
          "[window]\r\n"
          "window_width = 640\r\n");
    choose("scanlines", "0.75");
    choose("window_width", "1600");
    choose("filter", "bilinear");
    saveAllSettings(catalogue, folder.path());
    EXPECT_EQ(gameLine("window_width"), "window_width = 1600");
    EXPECT_EQ(gameLine("scanlines"), "scanlines = true");
    EXPECT_EQ(gameLine("scanline_strength"), "scanline_strength = 0.75");
    EXPECT_EQ(gameLine("texture_filtering"), "texture_filtering = \"bilinear\"");

    // Automatic removes the video width only; scanlines Off leaves the strength alone.
    choose("window_width", "");
    choose("scanlines", "0");
    choose("filter", "nearest");
    saveAllSettings(catalogue, folder.path());
    const LineFile lines = readLines(folder / L"settings.toml");
    EXPECT_EQ(getIniValue(lines, "video", "window_width"), std::nullopt);
    EXPECT_EQ(getIniValue(lines, "window", "window_width"), "640");
    EXPECT_EQ(getIniValue(lines, "video", "scanline_strength"), "0.75");
    EXPECT_EQ(getIniValue(lines, "video", "scanlines"), "false");
    EXPECT_EQ(getIniValue(lines, "video", "hdr"), "true");
    EXPECT_EQ(lines.front(), "# game's own");
    EXPECT_EQ(gameLine("texture_filtering"), "texture_filtering = \"nearest\"");
    EXPECT_EQ(read(L"settings.toml").find('\r'), std::string::npos);
}

// Editors may save settings.toml with a UTF-8 byte-order mark before "[video]".
TEST_F(SettingsFilesTest, ByteOrderMarkDoesNotDuplicateSections) {
    const std::string mark = "\xEF\xBB\xBF";
    write(L"settings.toml", mark + "[video]\r\nfullscreen = 0\r\nhdr = true\r\n");
    write(L"launcher.ini", mark + "[settings]\r\nfps = 1\r\n");
    loadLauncherSettings(catalogue, folder.path());
    EXPECT_TRUE(isOn(findSetting(catalogue, "fps")));
    saveAllSettings(catalogue, folder.path());
    saveAllSettings(catalogue, folder.path());
    for (const auto& [name, header] : {std::pair{L"settings.toml", "[video]"}, std::pair{L"launcher.ini", "[settings]"}}) {
        const std::string bytes = read(name);
        EXPECT_TRUE(bytes.starts_with(mark + header + "\n")) << bytes;
        EXPECT_EQ(bytes.find(header), bytes.rfind(header)) << bytes;
    }
    EXPECT_EQ(gameLine("fullscreen"), "fullscreen = 1");
    EXPECT_EQ(gameLine("hdr"), "hdr = true");
}

// A save that cannot read a file is refused before that file is written,
// so the player's file is not replaced by the launcher's lines alone.
TEST_F(SettingsFilesTest, UnreadableFileIsNotReplacedBySaving) {
    for (const wchar_t* name : {L"settings.toml", L"mods\\state.toml"}) {
        TestFolder game;
        const auto path = game / name;
        std::filesystem::create_directories(path.parent_path());
        const UnreadableFile file(path);
        ASSERT_TRUE(file.ok());
        const std::string unreadable = "Cannot read " + pathToUtf8(path);
        EXPECT_EQ(errorMessage([&] { saveAllSettings(catalogue, game.path()); }), unreadable);
        EXPECT_EQ(errorMessage([&] { readFileBytes(path); }), unreadable);  // still the same file
        EXPECT_TRUE(std::filesystem::exists(game / L"launcher.ini"));     // written first, as always
    }
}

TEST_F(SettingsFilesTest, DeadzoneIsWrittenInAxisUnits) {
    const std::pair<std::string, std::string> cases[] = {
        {"0.00", "0"},    {"0.05", "1638"}, {"0.10", "3277"}, {"0.15", "4915"},
        {"0.20", "6553"}, {"0.25", "8192"}, {"0.30", "9830"},
    };
    for (const auto& [value, units] : cases) {
        choose("deadzone", value);
        saveAllSettings(catalogue, folder.path());
        EXPECT_EQ(gameLine("p1_deadzone"), "p1_deadzone = " + units) << value;
    }
}

TEST_F(SettingsFilesTest, FeatureBlocksAreMatchedByPackageAndFeature) {
    write(L"mods\\state.toml",
          "format_version = 2\r\n"
          "\r\n"
          "[[feature]]\r\n"
          "package_id = \"quellmark.presentation.widescreen\"\r\n"
          "id = \"widescreen\"\r\n"
          "fov = 90\r\n"
          "enabled = true\r\n"
          "[[feature]]\r\n"
          "package_id = \"quellmark.presentation.widescreen\"\r\n"
          "id = \"mouselook\"\r\n"
          "\r\n"
          "[[feature]]\r\n"
          "package_id = \"psx.enhancement.fast-loading\"\r\n"
          "id = \"other\"\r\n"
          "enabled = true\r\n");
    choose("widescreen", "0");
    choose("fast_loading", "1");
    saveAllSettings(catalogue, folder.path());
    EXPECT_EQ(read(L"mods\\state.toml"),
              "format_version = 2\n"
              "\n"
              "[[feature]]\n"
              "package_id = \"quellmark.presentation.widescreen\"\n"
              "id = \"widescreen\"\n"
              "fov = 90\n"
              "enabled = false\n"
              "[[feature]]\n"
              "package_id = \"quellmark.presentation.widescreen\"\n"
              "id = \"mouselook\"\n"
              "\n"
              "enabled = true\n"
              "[[feature]]\n"
              "package_id = \"psx.enhancement.fast-loading\"\n"
              "id = \"other\"\n"
              "enabled = true\n"
              "\n"
              "[[feature]]\n"
              "package_id = \"quellmark.presentation.widescreen\"\n"
              "id = \"wheel_select\"\n"
              "enabled = true\n"
              "\n"
              "[[feature]]\n"
              "package_id = \"psx.enhancement.fast-loading\"\n"
              "id = \"fast-loading\"\n"
              "enabled = true\n");
}

TEST_F(SettingsFilesTest, FirstFailureStopsTheSave) {
    // A folder where settings.toml belongs: launcher.ini is written, the rest is not.
    std::filesystem::create_directories(folder / L"settings.toml");
    const std::string message = errorMessage([&] { saveAllSettings(catalogue, folder.path()); });
    EXPECT_EQ(message.rfind("Cannot", 0), 0u) << message;
    EXPECT_NE(message.find("settings.toml"), std::string::npos) << message;
    EXPECT_EQ(read(L"launcher.ini"), defaultLauncherIni);
    EXPECT_FALSE(std::filesystem::exists(folder / L"mods"));
}

}  // namespace
}  // namespace quellmark::launcher
