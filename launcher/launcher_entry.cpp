#include "launcher/launcher_entry.h"

#include <windows.h>
#include <shellapi.h>

#include <exception>
#include <memory>

#include "launcher/disc_check.h"
#include "launcher/interactive.h"
#include "launcher/launcher_exit_codes.h"
#include "launcher/launcher.h"
#include "launcher/screenshot.h"
#include "launcher/smoke_test_form.h"
#include "launcher/support_report.h"

namespace quellmark::launcher {
namespace {

// "--verify-only image": the disc check without a window or any folder beyond the installation.
int runVerifyOnly(const std::wstring& image) { return verifyDisc(image) ? ExitNormal : ExitNotVerified; }

// The first argument names the form and is compared exactly; the count must fit too.
int runForm(Launcher& launcher, const std::vector<std::wstring>& arguments) {
    if (arguments.size() == 1) return runInteractive(launcher);
    if (arguments.size() == 3 && arguments[1] == L"--verify-only") return runVerifyOnly(arguments[2]);
    if (arguments.size() == 4 && arguments[1] == L"--smoke-test") {
        return runSmokeTest(launcher.model, arguments[2], arguments[3]);
    }
    if (arguments.size() == 4 && arguments[1] == L"--screenshot") {
        return runScreenshot(launcher, arguments[2], arguments[3]);
    }
    if (arguments.size() == 3 && arguments[1] == L"--support-report") {
        return runSupportReport(launcher.model, arguments[2]);
    }
    return ExitUnrecognised;
}

int runWithFolders(Launcher& launcher, const std::vector<std::wstring>& arguments) {
    try {
        launcher.model.folders = locateFolders();
        buildSettingsCatalogue(launcher.model.settings);
        return runForm(launcher, arguments);
    } catch (const std::exception&) {
        launcher.model.quitting.exchange(true);
        if (launcher.model.discCheckThread.joinable()) launcher.model.discCheckThread.join();
        return ExitFailure;
    }
}

}  // namespace

std::vector<std::wstring> commandLineArguments() {
    int count = 0;
    wchar_t** split = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> arguments;
    if (split == nullptr) return arguments;
    arguments.assign(split, split + count);
    LocalFree(split);
    return arguments;
}

int runLauncher(const std::vector<std::wstring>& arguments) {
    // The platform's split always gives the program as argument 0; no
    // arguments at all means the command line could not be split.
    if (arguments.empty()) return ExitFailure;
    auto launcher = std::make_unique<Launcher>();
    const int exitCode = runWithFolders(*launcher, arguments);
    // A build or report thread given up on at shutdown may still look at the
    // results queue and the quitting flag until the process ends, moments
    // from now: the object stays for it.
    const LauncherModel& model = launcher->model;
    if (model.buildThread.abandoned() || model.reportThread.abandoned()) static_cast<void>(launcher.release());
    return exitCode;
}

}  // namespace quellmark::launcher
