#include "launcher/launcher.h"

#include "common/installation_layout.h"
#include "common/locations.h"

namespace quellmark::launcher {

LauncherFolders locateFolders() {
    LauncherFolders result;
    result.installation = executablePath().parent_path();
    result.game = gameFolderOf(result.installation);
    return result;
}

void repaint(const LauncherModel& model) {
    if (model.window != nullptr) InvalidateRect(model.window, nullptr, FALSE);
}

}  // namespace quellmark::launcher
