#include "launcher/game_launch.h"

#include <gtest/gtest.h>

#include <map>

namespace quellmark::launcher {
namespace {

std::map<std::wstring, std::wstring> environmentOf(const SettingsCatalogue& catalogue, bool headless) {
    std::map<std::wstring, std::wstring> set;
    for (const auto& [name, value] : gameEnvironment(catalogue, headless)) {
        if (!value.empty()) set[name] = value;
    }
    return set;
}

void choose(SettingsCatalogue& catalogue, const char* key, const std::string& value) {
    Setting& setting = findSetting(catalogue, key);
    for (size_t i = 0; i < setting.choices.size(); ++i) {
        if (setting.choices[i].value == value) setting.currentIndex = static_cast<int32_t>(i);
    }
}

TEST(GameLaunchTest, EnvironmentFromTheDefaults) {
    SettingsCatalogue catalogue;
    buildSettingsCatalogue(catalogue);
    const std::map<std::wstring, std::wstring> expected = {
        {L"PSX_OVERLAY_AUTOCOMPILE_OFF", L"1"}, {L"PSX_CPU_OVERCLOCK", L"300"},
        {L"PSX_GL_SMART_FILTER", L"1"},         {L"PSX_GL_TILE_BLEND", L"1.0"},
        {L"PSX_GL_CRACK_FILL", L"0.45"},        {L"PSX_GL_FMV_FILTER", L"bicubic"},
        {L"PSX_GL_FMV_CONTENT", L"320x180"},    {L"QUELLMARK_MOUSE_SENS", L"0.30"},
        {L"PSX_FAST_FORWARD_SPEED", L"4"},
    };
    EXPECT_EQ(environmentOf(catalogue, false), expected);
    auto headless = expected;
    headless[L"SDL_AUDIODRIVER"] = L"dummy";
    EXPECT_EQ(environmentOf(catalogue, true), headless);
}

TEST(GameLaunchTest, EnvironmentFollowsChangedSettings) {
    SettingsCatalogue catalogue;
    buildSettingsCatalogue(catalogue);
    choose(catalogue, "filter", "nearest");  // terrain blending stays on, but needs Smart filtering
    choose(catalogue, "crack_fill", "0");
    choose(catalogue, "fmv_filter", "nearest");
    choose(catalogue, "fmv_fill", "0");
    choose(catalogue, "mouse_sens", "1.00");
    choose(catalogue, "smooth_yaw", "0");
    choose(catalogue, "interp", "0");
    choose(catalogue, "overclock", "100");
    choose(catalogue, "ff_speed", "max");
    choose(catalogue, "fps", "1");
    const std::map<std::wstring, std::wstring> expected = {
        {L"PSX_OVERLAY_AUTOCOMPILE_OFF", L"1"}, {L"PSX_CPU_OVERCLOCK", L"100"},
        {L"PSX_GL_SMART_FILTER", L"0"},         {L"PSX_GL_FMV_FILTER", L"nearest"},
        {L"QUELLMARK_MOUSE_SENS", L"1.00"},     {L"QUELLMARK_SMOOTH_YAW", L"0"},
        {L"QUELLMARK_INTERP_FPS", L"0"},        {L"PSX_FAST_FORWARD_SPEED", L"max"},
        {L"PSX_FPS_TELEMETRY", L"1"},
    };
    EXPECT_EQ(environmentOf(catalogue, false), expected);

    choose(catalogue, "filter", "bilinear");
    EXPECT_EQ(environmentOf(catalogue, false).count(L"PSX_GL_TILE_BLEND"), 0u);
    choose(catalogue, "filter", "smart");
    EXPECT_EQ(environmentOf(catalogue, false)[L"PSX_GL_TILE_BLEND"], L"1.0");
}

TEST(GameLaunchTest, CommandLineQuotesEveryPath) {
    const LauncherFolders paths{L"C:\\My Games\\QV", L"C:\\My Games\\QV\\game", L"C:\\Users\\Zo\u00eb\\AppData\\QV"};
    EXPECT_EQ(gameCommandLine(paths, false),
              L"\"C:\\My Games\\QV\\game\\QuellmarkVantorel.exe\" --no-launcher"
              L" --game \"C:\\My Games\\QV\\game.toml\""
              L" --disc \"C:\\My Games\\QV\\disc\\Quellmark.cue\""
              L" --memcard-dir \"C:\\Users\\Zo\u00eb\\AppData\\QV\\saves\"");
    EXPECT_EQ(gameCommandLine(paths, true), gameCommandLine(paths, false) + L" --headless");
    EXPECT_EQ(wrapInQuotes(L"C:\\a b\\"), L"\"C:\\a b\\\"");
}

}  // namespace
}  // namespace quellmark::launcher
