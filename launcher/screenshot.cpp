#include "launcher/screenshot.h"

#include <exception>
#include <filesystem>

#include "common/files.h"
#include "launcher/bitmap_file.h"
#include "launcher/drawing.h"
#include "launcher/launcher_exit_codes.h"
#include "launcher/paint_window.h"
#include "launcher/settings/key_bindings.h"
#include "launcher/settings/settings_files.h"

namespace quellmark::launcher {
namespace {

constexpr int screenshotDpi = 144;

void showPage(LauncherView& view, const std::wstring& page) {
    if (page == L"settings") {
        view.page = Page::Settings;
        view.currentSection = 1;
        view.selectedSettingRow = 1;
    } else if (page == L"controls") {
        view.page = Page::Controls;
        view.keyCapture.selectedBindingRow = 6;
        view.keyCapture.selectedBindingSlot = 0;
    } else {
        view.page = Page::Home;
    }
}

}  // namespace

int runScreenshot(Launcher& launcher, const std::wstring& file, const std::wstring& page) {
    LauncherModel& model = launcher.model;
    loadLauncherSettings(model.settings, model.folders.game);
    loadKeyBindings(model.bindings, model.folders.game);
    // Code 2 says the bitmap could not be made or written; fonts that cannot
    // be created are a failure of the program like any other.
    if (!createFonts()) return ExitFailure;
    showPage(launcher.view, page);
    model.state = Ready;
    launcher.view.dpi = screenshotDpi;

    const CanvasPixels canvas = paintCanvasPixels(launcher, screenshotDpi);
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
