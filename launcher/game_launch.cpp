#include "launcher/game_launch.h"

#include <exception>
#include <optional>

#include "common/detached_process.h"
#include "common/security_refusal.h"
#include "common/shared_files.h"
#include "common/text.h"
#include "launcher/build_check.h"
#include "launcher/settings/settings_files.h"

namespace quellmark::launcher {

std::filesystem::path gameExecutable(const LauncherFolders& paths) { return gameExecutablePath(paths.game); }
std::filesystem::path gameLogPath(const std::filesystem::path& userData) { return logsFolder(userData) / L"game-last.log"; }

std::wstring gameCommandLine(const LauncherFolders& paths, bool headless) {
    std::wstring line;
    for (const std::wstring& argument :
         gameArguments(paths.installation, paths.game, savesFolder(paths.userData), headless, GamePathText::Quoted)) {
        if (!line.empty()) line += L' ';
        line += argument;
    }
    return line;
}

EnvironmentChanges gameEnvironment(const SettingsCatalogue& catalogue, bool headless) {
    const auto value = [&](const char* key) { return utf8ToWide(currentValue(findSetting(catalogue, key))); };
    const auto on = [&](const char* key) { return isOn(findSetting(catalogue, key)); };
    const bool smartFilter = currentValue(findSetting(catalogue, "filter")) == "smart";
    return {
        {L"PSX_OVERLAY_AUTOCOMPILE_OFF", L"1"},
        {L"PSX_CPU_OVERCLOCK", value("overclock")},
        {L"PSX_GL_SMART_FILTER", smartFilter ? L"1" : L"0"},
        {L"PSX_GL_TILE_BLEND", smartFilter && on("tile_blend") ? L"1.0" : L""},
        {L"PSX_GL_CRACK_FILL", on("crack_fill") ? L"0.45" : L""},
        {L"PSX_GL_FMV_FILTER", value("fmv_filter")},
        {L"PSX_GL_FMV_CONTENT", on("fmv_fill") ? L"320x180" : L""},
        {L"QUELLMARK_MOUSE_SENS", value("mouse_sens")},
        {L"QUELLMARK_SMOOTH_YAW", on("smooth_yaw") ? L"" : L"0"},
        {L"QUELLMARK_INTERP_FPS", value("interp")},
        {L"PSX_FAST_FORWARD_SPEED", value("ff_speed")},
        {L"PSX_FPS_TELEMETRY", on("fps") ? L"1" : L""},
        {L"SDL_AUDIODRIVER", headless ? L"dummy" : L""},
    };
}

GameStart launchGame(LauncherModel& model, bool headless) {
    const LauncherFolders& folders = model.folders;
    std::wstring environment;
    try {
        std::filesystem::create_directories(savesFolder(folders.userData));
        std::filesystem::create_directories(logsFolder(folders.userData));
        // The game reads its settings files only when it starts.
        saveAllSettings(model.settings, folders.game);
        environment = buildEnvironmentBlock(gameEnvironment(model.settings, headless), true);
    } catch (const std::exception&) {
        return {};
    }
    try {
        model.gameProcess = startDetached(gameExecutable(folders), gameCommandLine(folders, headless),
                                          CREATE_NO_WINDOW | HIGH_PRIORITY_CLASS, environment, folders.installation,
                                          gameLogPath(folders.userData));
    } catch (const StartRefused& refused) {
        if (refused.kind() != StartRefusal::Other) return {false, utf8ToWide(refused.what())};
        // The stamp vouched for it when the state became Ready. Gone now, the
        // game needs a build, as a start-up without it would have found: the
        // page then offers the build the message asks for.
        std::error_code missing;
        if (!std::filesystem::exists(gameExecutable(folders), missing) && !missing) {
            settleBuiltState(model);
            return {false, utf8ToWide(removedBuildMessage(pathToUtf8(gameExecutable(folders))))};
        }
        return {};
    } catch (const std::exception&) {
        return {};
    }
    return {true, {}};
}

void watchGameExit(LauncherModel& model) {
    if (!model.gameProcess) return;
    // An exit code that cannot be read is no reason to warn.
    const std::optional<DWORD> exitCode = exitCodeIfEnded(model.gameProcess.get(), 0);
    if (!exitCode) return;
    model.gameProcess.reset();

    settleBuiltState(model);
    repaint(model);
    if (*exitCode != 0) {
        MessageBoxW(model.window,
                    L"The game stopped unexpectedly. The Logs folder has the details. Your saves are kept separately.",
                    L"Quellmark Vantorel", MB_ICONWARNING | MB_OK);
    }
    if (model.closeWhenGameExits) DestroyWindow(model.window);
}

}  // namespace quellmark::launcher
