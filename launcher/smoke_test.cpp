#include "launcher/smoke_test.h"

#include <filesystem>
#include <system_error>

#include "launcher/build_check.h"
#include "launcher/disc_check.h"
#include "launcher/game_launch.h"
#include "launcher/launcher_exit_codes.h"
#include "launcher/launcher_state.h"
#include "launcher/settings/settings_files.h"

namespace quellmark::launcher {

int runSmokeTest(const std::wstring& secondsText, const std::wstring& folder) {
    // Read like std::stoi: leading blanks and a sign allowed, trailing text ignored.
    const int seconds = std::stoi(secondsText);
    if (seconds < 1 || seconds > 180) return ExitUnrecognised;

    folders.userData = std::filesystem::absolute(folder);
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(folders.userData, error))) return ExitUnrecognised;

    if (!verifyDisc(discImagePath(folders.installation), nullptr)) return ExitNotVerified;
    if (!isGameBuilt(folders.game)) return ExitNotBuilt;
    loadLauncherSettings(settingsCatalogue, folders.game);
    if (!launchGame(true)) return ExitFailure;

    const bool stillRunning = WaitForSingleObject(gameProcess.get(), static_cast<DWORD>(seconds) * 1000) == WAIT_TIMEOUT;
    if (stillRunning) {
        TerminateProcess(gameProcess.get(), 0);
        WaitForSingleObject(gameProcess.get(), 5000);
    }
    gameProcess.reset();
    return stillRunning ? ExitNormal : ExitGameEndedEarly;
}

}  // namespace quellmark::launcher
