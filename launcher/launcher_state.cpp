#include "launcher/launcher_state.h"

#include "common/installation_layout.h"
#include "common/locations.h"

namespace quellmark::launcher {

LauncherFolders folders;
SettingsCatalogue settingsCatalogue;
KeyBindings keyBindings;

LauncherState launcherState = CheckingDisc;
int32_t progressPercent = 0;
std::wstring buildStatusText;
std::wstring buildErrorText;
int32_t currentPage = 0;
UniqueHandle gameProcess;
bool closeWhenGameExits = false;
std::unique_ptr<ChildProcess> builderProcess;
std::thread discCheckThread;
WorkerThread buildThread;
WorkerResults workerResults;
std::atomic<bool> quitting{false};
HWND mainWindow = nullptr;

LauncherFolders locateFolders() {
    LauncherFolders result;
    result.installation = executablePath().parent_path();
    result.game = gameFolderOf(result.installation);
    return result;
}

void invalidateWindow() {
    if (mainWindow != nullptr) InvalidateRect(mainWindow, nullptr, FALSE);
}

}  // namespace quellmark::launcher
