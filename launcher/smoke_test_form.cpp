#include "launcher/smoke_test_form.h"

#include <filesystem>
#include <system_error>

#include "launcher/build_check.h"
#include "launcher/disc_check.h"
#include "launcher/game_launch.h"
#include "launcher/launcher_exit_codes.h"
#include "launcher/settings/settings_files.h"

namespace quellmark::launcher {

int runSmokeTest(LauncherModel& model, const std::wstring& secondsText, const std::wstring& folder) {
    // Read like std::stoi: leading blanks and a sign allowed, trailing text ignored.
    const int seconds = std::stoi(secondsText);
    if (seconds < 1 || seconds > 180) return ExitUnrecognised;

    LauncherFolders& folders = model.folders;
    folders.userData = std::filesystem::absolute(folder);
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(folders.userData, error))) return ExitUnrecognised;

    if (!verifyDisc(discImagePath(folders.installation))) return ExitNotVerified;
    if (!isGameBuilt(folders.game)) return ExitNotBuilt;
    loadLauncherSettings(model.settings, folders.game);
    if (!launchGame(model, true)) return ExitFailure;

    const HANDLE game = model.gameProcess.get();
    const bool stillRunning = WaitForSingleObject(game, static_cast<DWORD>(seconds) * 1000) == WAIT_TIMEOUT;
    if (stillRunning) {
        TerminateProcess(game, 0);
        WaitForSingleObject(game, 5000);
    }
    model.gameProcess.reset();
    return stillRunning ? ExitNormal : ExitGameEndedEarly;
}

}  // namespace quellmark::launcher
