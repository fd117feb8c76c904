#include "launcher/build_check.h"

#include <exception>
#include <system_error>

#include "common/files.h"
#include "common/installation_layout.h"
#include "common/json.h"
#include "common/shared_files.h"
#include "launcher/launcher.h"

namespace quellmark::launcher {

namespace {

bool stampIsCurrent(const std::filesystem::path& gameFolder) {
    try {
        const JsonValue stamp = parseJsonDocument(readFileBytes(buildStampPath(gameFolder)));
        return asString(member(stamp, "version")) == launcherVersion;
    } catch (const std::exception&) {
        return false;
    }
}

bool gameProgramExists(const std::filesystem::path& gameFolder) {
    std::error_code error;
    return std::filesystem::is_regular_file(gameExecutablePath(gameFolder), error);
}

}  // namespace

bool isGameBuilt(const std::filesystem::path& gameFolder) {
    return gameProgramExists(gameFolder) && stampIsCurrent(gameFolder);
}

bool isGameProgramRemoved(const std::filesystem::path& gameFolder) {
    return !gameProgramExists(gameFolder) && stampIsCurrent(gameFolder);
}

std::wstring gameProgramRemovedText() {
    return std::wstring(L"Security software probably removed ") + gameExecutableName +
           L": allow the installation folder in it, then build again.";
}

void settleBuiltState(LauncherModel& model) {
    const std::filesystem::path& game = model.folders.game;
    if (isGameBuilt(game)) {
        model.state = Ready;
        return;
    }
    model.state = NeedsBuild;
    model.rebuildReason = isGameProgramRemoved(game) ? gameProgramRemovedText() : std::wstring();
}

}  // namespace quellmark::launcher
