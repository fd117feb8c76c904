// The "Logs folder" button leaves a support report in the logs folder while
// the home page shows a problem, and only then. The report is written beside
// the window, which keeps answering and painting while it hashes.
#include <gtest/gtest.h>

#include "common/json.h"
#include "common/locations.h"
#include "common/text.h"
#include "common/win_handle.h"
#include "tests/support/json_build.h"
#include "tests/window/window_test_support.h"

namespace quellmark::testing {
namespace {

namespace fs = std::filesystem;

void clickLogsFolder(const LauncherWindow& window) { window.click(815, 530); }

// Waits for the shell's window of the logs folder and moves it off the launcher's window.
bool logsFolderShown() {
    HWND shown = nullptr;
    if (!eventually([&] { return (shown = FindWindowW(nullptr, L"logs")) != nullptr; }, 20000)) return false;
    SetWindowPos(shown, nullptr, 1500, 900, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

// Closes every window of the logs folder.
bool closeLogsFolders() {
    return eventually([] {
        const HWND shown = FindWindowW(nullptr, L"logs");
        if (shown != nullptr) PostMessageW(shown, WM_CLOSE, 0, 0);
        return shown == nullptr;
    });
}

// A sparse file of the given size, which takes a while to hash.
void makeSparseFile(const fs::path& file, int64_t size) {
    fs::create_directories(file.parent_path());
    UniqueHandle handle(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr));
    ASSERT_TRUE(handle);
    LARGE_INTEGER end{};
    end.QuadPart = size;
    ASSERT_TRUE(SetFilePointerEx(handle.get(), end, nullptr, FILE_BEGIN) && SetEndOfFile(handle.get()));
}

// A sparse kit file of the given size, listed in the recipe's kit files, so
// that the report's hash of the kit takes a while.
void addSparseKitFile(const KitInfo& kit, const std::string& name, int64_t size) {
    makeSparseFile(kit.root / L"kit" / utf8ToWide(name), size);
    JsonValue recipe = parseJsonDocument(readFileBytes(kit.recipePath));
    memberOf(memberOf(recipe, "kit"), "files").members.push_back({name, jsonText(std::string(64, '0'))});
    writeFileAtomic(kit.recipePath, prettyJson(recipe));
}

TEST(SupportReportWindowTest, LogsFolderHoldsAReportAfterAFailedBuild) {
    TestFolder folder;
    KitOptions options;
    options.builderExe = QUELLMARK_QUELLMARKBUILDER_EXE;
    options.control = {"gcc.exit_code=1"};
    const KitInfo kit = writeInstallation(folder.path(), options);
    const fs::path report = userDataFolder() / L"logs" / L"support-report.txt";
    fs::remove(report);

    LauncherWindow window(folder.path());
    const auto enabled = [&](const WindowPixels& p) { return mainButtonEnabled(window, p); };
    ASSERT_TRUE(window.waitFor(enabled, 60000));

    // Nothing is wrong yet: the folder opens without a report.
    clickLogsFolder(window);
    ASSERT_TRUE(logsFolderShown());
    ASSERT_TRUE(closeLogsFolders());
    EXPECT_FALSE(fs::exists(report));

    window.click(480, 450);
    ASSERT_TRUE(window.waitFor(
        [&](const WindowPixels& p) { return enabled(p) && canvasPixel(window, p, 42, 383) == seen::WarningDot; },
        120000));

    // The report hashes three gigabytes of kit (seconds, even from a sparse
    // file): while it is being written the window answers and repaints, and
    // the folder opens (the shell's window may take a few seconds itself).
    addSparseKitFile(kit, "big.pak", 3ll * 1024 * 1024 * 1024);
    clickLogsFolder(window);
    DWORD_PTR answer = 0;
    EXPECT_NE(SendMessageTimeoutW(window.window(), WM_NULL, 0, 0, SMTO_NORMAL, 1000, &answer), 0);
    window.move(590, 530);  // "Saves folder"
    EXPECT_TRUE(window.waitFor([&](const WindowPixels& p) { return canvasPixel(window, p, 495, 512) == seen::PanelHover; },
                               2000));
    EXPECT_FALSE(fs::exists(report)) << "the report was written before the window answered";
    ASSERT_TRUE(logsFolderShown());
    // A second click while it is being written starts no second report.
    clickLogsFolder(window);
    const ULONGLONG clicked = GetTickCount64();
    ASSERT_TRUE(eventually([&] { return fs::exists(report); }, 120000));
    const auto firstWrite = fs::last_write_time(report);
    const std::string text = readFileBytes(report);
    Sleep(static_cast<DWORD>(GetTickCount64() - clicked));
    EXPECT_EQ(fs::last_write_time(report), firstWrite) << "a second report was written";
    ASSERT_TRUE(closeLogsFolders());

    // The report is whole.
    EXPECT_TRUE(text.starts_with("Quellmark Vantorel support report")) << text;
    EXPECT_NE(text.find("\nerror line: ERROR Compiling "), std::string::npos) << text;
    EXPECT_NE(text.find("\nfinding: the supported disc image\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nbuilt for this launcher: no, the game has to be built\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nbig.pak: differs from the tested release\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n== Free space\n"), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(report.string() + ".tmp"));

    // "TRY THE BUILD AGAIN" at once after the click starts a build that
    // empties the build log and fails another way, while the report still
    // hashes the kit: the report describes the build the player asked about.
    fs::remove(programFolder(kit.root, "gcc") / L"standin-control.txt");
    addControl(kit.root, "quorrix-game.exit_code=1");
    // The report looks at the built game's kernel files first and hashes
    // them later: a big one never holds the window, which shows "Building"
    // within moments (the build starts once the report has looked, before it hashes).
    makeSparseFile(kit.root / L"game" / L"cache" / utf8ToWide(kit.cacheDir) / utf8ToWide(kit.kernelFiles.front()),
                   3ll * 1024 * 1024 * 1024);
    fs::remove(report);
    clickLogsFolder(window);
    window.click(480, 450);
    EXPECT_TRUE(window.waitFor([&](const WindowPixels& p) { return !enabled(p); }, 2000))
        << "the window waited for the support report";
    ASSERT_TRUE(logsFolderShown());
    ASSERT_TRUE(eventually([&] { return fs::exists(report); }, 120000));
    const std::string again = readFileBytes(report);
    EXPECT_NE(again.find("\nerror line: ERROR Compiling "), std::string::npos) << again;
    EXPECT_NE(again.find("\nbuilt for this launcher: no, the game has to be built\n"), std::string::npos) << again;
    ASSERT_TRUE(window.waitFor(
        [&](const WindowPixels& p) { return enabled(p) && canvasPixel(window, p, 42, 383) == seen::WarningDot; },
        120000));
    const std::string newLog = readFileBytes(userDataFolder() / L"logs" / L"build-last.log");
    EXPECT_EQ(newLog.find("ERROR Compiling "), std::string::npos) << "the second build did not run:\n" << newLog;
    EXPECT_NE(newLog.find("ERROR "), std::string::npos) << newLog;
    ASSERT_TRUE(closeLogsFolders());

    // Closing while a report is being written stops it: the launcher ends
    // normally and leaves no report, whole or in part. The window is closed
    // right after the click: waiting for the shell's window first could take
    // longer than the report itself, and so could opening the folder on a
    // busy machine, so this report has far more to hash.
    addSparseKitFile(kit, "bigger.pak", 64ll * 1024 * 1024 * 1024);
    fs::remove(report);
    clickLogsFolder(window);
    window.close();
    EXPECT_EQ(window.waitForExit(15000), 0u);
    EXPECT_TRUE(logsFolderShown());
    ASSERT_TRUE(closeLogsFolders());
    EXPECT_FALSE(fs::exists(report));
    EXPECT_FALSE(fs::exists(report.string() + ".tmp"));
}

}  // namespace
}  // namespace quellmark::testing
