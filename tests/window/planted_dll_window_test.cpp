// A DLL planted beside the programs under the name of a system DLL they use
// is never loaded: the unattended forms, a window start and a whole build
// behave as without it, and the DLL leaves no sign of having been loaded.
#include <gtest/gtest.h>

#include "common/text.h"
#include "tests/window/window_test_support.h"

namespace quellmark::testing {
namespace {

namespace fs = std::filesystem;

const wchar_t* const plantedNames[] = {L"dwmapi.dll", L"bcrypt.dll"};

TEST(PlantedDllWindowTest, NoProgramLoadsADllPlantedBesideIt) {
    TestFolder folder;
    KitOptions options;
    options.builderExe = QUELLMARK_QUELLMARKBUILDER_EXE;
    const KitInfo kit = writeInstallation(folder / L"install", options);
    for (const wchar_t* name : plantedNames) fs::copy_file(QUELLMARK_PLANTED_DLL_EXE, kit.root / name);

    {
        // A window start, the disc check and a whole build, run by the launcher with the real builder.
        LauncherWindow window(kit.root);
        const auto enabled = [&](const WindowPixels& p) { return mainButtonEnabled(window, p); };
        ASSERT_TRUE(window.waitFor(enabled, 60000));
        window.click(480, 450);
        ASSERT_TRUE(window.waitFor([&](const WindowPixels& p) { return !enabled(p); }));
        ASSERT_TRUE(window.waitFor(enabled, 120000));
        EXPECT_NE(canvasPixel(window, window.capture(), 42, 383), seen::WarningDot) << "the build failed";
        EXPECT_TRUE(fs::exists(kit.root / L"game" / L"build-stamp.json"));
        window.close();
        EXPECT_EQ(window.waitForExit(15000), 0u);
    }

    // The unattended forms, each ending as it does without the planted DLL.
    struct Form {
        std::wstring arguments;
        DWORD exitCode;
    };
    const Form forms[] = {
        {L"--verify-only \"" + kit.discImage.wstring() + L"\"", 0},
        {L"--screenshot \"" + (folder / L"home.bmp").wstring() + L"\" home", 0},
        {L"--support-report \"" + (folder / L"report.txt").wstring() + L"\"", 0},
        {L"--smoke-test 1 \"" + (folder / L"user").wstring() + L"\"", 0},
    };
    for (const Form& form : forms) {
        const LauncherWindow launcher(kit.root, form.arguments, false);
        EXPECT_EQ(launcher.waitForExit(60000), form.exitCode) << wideToUtf8(form.arguments);
    }
    EXPECT_TRUE(fs::exists(folder / L"home.bmp"));
    EXPECT_NE(readFileBytes(folder / L"report.txt").find("\nfinding: the supported disc image\n"), std::string::npos);

    for (const wchar_t* name : plantedNames) {
        const fs::path marker = kit.root / (std::wstring(name) + L".loaded");
        if (!fs::exists(marker)) continue;
        // The DLL wrote the path of each program that loaded it, in UTF-16.
        const std::string loaders = readFileBytes(marker);
        ADD_FAILURE() << wideToUtf8(name) << " was loaded by "
                      << wideToUtf8(std::wstring(reinterpret_cast<const wchar_t*>(loaders.data()), loaders.size() / 2));
    }
}

}  // namespace
}  // namespace quellmark::testing
