#include "launcher/screenshot.h"

#include <exception>
#include <filesystem>

#include "common/files.h"
#include "launcher/bitmap_file.h"
#include "launcher/click_zones.h"
#include "launcher/drawing.h"
#include "launcher/launcher_exit_codes.h"
#include "launcher/launcher_state.h"
#include "launcher/paint_window.h"
#include "launcher/settings/controls_page.h"
#include "launcher/settings/key_bindings.h"
#include "launcher/settings/settings_files.h"
#include "launcher/settings/settings_page.h"

namespace quellmark::launcher {
namespace {

constexpr int screenshotDpi = 144;

void showPage(const std::wstring& page) {
    if (page == L"settings") {
        currentPage = 1;
        currentSection = 1;
        selectedSettingRow = 1;
    } else if (page == L"controls") {
        currentPage = 2;
        keyCapture.selectedBindingRow = 6;
        keyCapture.selectedBindingSlot = 0;
    } else {
        currentPage = 0;
    }
}

}  // namespace

int runScreenshot(const std::wstring& file, const std::wstring& page) {
    loadLauncherSettings(settingsCatalogue, folders.game);
    loadKeyBindings(keyBindings, folders.game);
    if (!createFonts()) return ExitNotVerified;
    showPage(page);
    launcherState = Ready;
    currentDpi = screenshotDpi;

    const CanvasPixels canvas = paintCanvasPixels(screenshotDpi);
    if (canvas.bytes.empty()) return ExitNotVerified;
    try {
        // The picture goes where it is asked to; a folder that is not there is
        // a file that cannot be written, not one to create.
        const std::filesystem::path parent = std::filesystem::path(file).parent_path();
        if (!parent.empty() && !std::filesystem::is_directory(parent)) return ExitNotVerified;
        writeFileAtomic(file, bitmapFileBytes(canvas.width, canvas.height, canvas.bytes.data()));
    } catch (const std::exception&) {
        return ExitNotVerified;
    }
    return ExitNormal;
}

}  // namespace quellmark::launcher
