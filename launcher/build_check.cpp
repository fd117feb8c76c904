#include "launcher/build_check.h"

#include <exception>
#include <system_error>

#include "common/files.h"
#include "common/installation_layout.h"
#include "common/json.h"
#include "common/shared_files.h"
#include "launcher/launcher.h"

namespace quellmark::launcher {

bool isGameBuilt(const std::filesystem::path& gameFolder) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(gameExecutablePath(gameFolder), error)) return false;
    try {
        const JsonValue stamp = parseJsonDocument(readFileBytes(buildStampPath(gameFolder)));
        return asString(member(stamp, "version")) == launcherVersion;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace quellmark::launcher
