// A game folder that cannot be written (read-only media, a folder the user
// may not change): every change on the settings page warns, the changes stay
// in the launcher, and the first save after the folder is writable again
// writes all of them.
#include <gtest/gtest.h>

#include "launcher/settings/line_file.h"
#include "tests/support/immutable_folder.h"
#include "tests/window/window_test_support.h"

namespace quellmark::testing {
namespace {

namespace fs = std::filesystem;
using launcher::getIniValue;
using launcher::readLines;

constexpr wchar_t saveFailure[] = L"Could not save the settings. Check that the installation folder is writable.";

// The texts of a message box's static controls (the icon is one without text).
BOOL CALLBACK collectText(HWND child, LPARAM texts) {
    wchar_t className[32] = {};
    GetClassNameW(child, className, 32);
    wchar_t text[512] = {};
    GetWindowTextW(child, text, 512);
    if (std::wstring(className) == L"Static" && text[0] != L'\0') {
        reinterpret_cast<std::vector<std::wstring>*>(texts)->push_back(text);
    }
    return TRUE;
}

struct BoxSearch {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK findBox(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<BoxSearch*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t className[32] = {};
    GetClassNameW(window, className, 32);
    if (owner != search->processId || std::wstring(className) != L"#32770") return TRUE;
    search->found = window;
    return FALSE;
}

// Waits for the launcher's message box and its text (nothing when none came;
// the box may show before its controls do).
std::vector<std::wstring> messageBoxTexts(DWORD processId) {
    std::vector<std::wstring> texts;
    eventually(
        [&] {
            BoxSearch search{processId, nullptr};
            EnumWindows(findBox, reinterpret_cast<LPARAM>(&search));
            texts.clear();
            if (search.found != nullptr) EnumChildWindows(search.found, collectText, reinterpret_cast<LPARAM>(&texts));
            return !texts.empty();
        },
        30000);
    return texts;
}

class ReadOnlyFolderWindowTest : public ::testing::Test {
protected:
    std::optional<std::string> value(const wchar_t* file, const char* section, const char* key) {
        try {
            return getIniValue(readLines(game / file), section, key);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    std::string bytesOf(const fs::path& file) { return fs::exists(file) ? readFileBytes(file) : std::string(); }

    TestFolder folder;
    fs::path game = folder / L"game";
};

TEST_F(ReadOnlyFolderWindowTest, ChangesWarnAndAreSavedOnceTheFolderIsWritable) {
    writeInstallation(folder.path());
    installDefaultBindings(folder.path());
    LauncherWindow window(folder.path());
    window.click(700, 40);  // SETTINGS tab
    ASSERT_TRUE(window.waitFor([&](const WindowPixels& p) { return canvasPixel(window, p, 730, 59) == seen::Accent; }));
    // A first change, saved, so that all three files and the mods folder exist.
    window.key(VK_RIGHT, 0x4D, true);  // Window mode: Windowed
    ASSERT_TRUE(eventually([&] { return value(L"launcher.ini", "settings", "window_mode") == "0"; }));
    ASSERT_TRUE(eventually([&] { return fs::exists(game / L"mods" / L"state.toml"); }));
    Sleep(300);
    const fs::path files[] = {game / L"launcher.ini", game / L"settings.toml", game / L"mods" / L"state.toml"};
    std::vector<std::string> saved;
    for (const fs::path& file : files) saved.push_back(bytesOf(file));

    {
        ImmutableFolders readOnly(game, {L".", L"mods"});
        ASSERT_TRUE(readOnly.ok()) << "the game folder could not be made read-only";
        window.key(VK_RIGHT, 0x4D, true);  // Window mode: Exclusive fullscreen
        EXPECT_EQ(messageBoxTexts(window.processId()), std::vector<std::wstring>{saveFailure});
        EXPECT_TRUE(answerMessageBox(window.processId(), L"Quellmark Vantorel", IDOK));
        window.key(VK_DOWN, 0x50, true);
        window.key(VK_DOWN, 0x50, true);
        window.key(VK_RETURN, 0x1C);  // Widescreen 16:9: Off
        EXPECT_EQ(messageBoxTexts(window.processId()), std::vector<std::wstring>{saveFailure});
        EXPECT_TRUE(answerMessageBox(window.processId(), L"Quellmark Vantorel", IDOK));
        for (size_t i = 0; i < std::size(files); ++i) EXPECT_EQ(bytesOf(files[i]), saved[i]) << files[i].string();
        ASSERT_TRUE(readOnly.release());
    }

    // The next change saves; the two that failed are in it too.
    window.key(VK_DOWN, 0x50, true);
    window.key(VK_DOWN, 0x50, true);
    window.key(VK_RETURN, 0x1C);  // Low-latency input: Off
    // mods\state.toml is the last of the three a save writes.
    const auto widescreenOff = [&] {
        return bytesOf(game / L"mods" / L"state.toml").find("id = \"widescreen\"\nenabled = false\n") != std::string::npos;
    };
    EXPECT_TRUE(eventually(widescreenOff)) << bytesOf(game / L"mods" / L"state.toml");
    EXPECT_FALSE(answerMessageBox(window.processId(), L"Quellmark Vantorel", IDOK, 1500)) << "a save that worked warned";
    EXPECT_EQ(value(L"launcher.ini", "settings", "window_mode"), "2");
    EXPECT_EQ(value(L"launcher.ini", "settings", "widescreen"), "0");
    EXPECT_EQ(value(L"launcher.ini", "settings", "low_latency"), "0");
    EXPECT_EQ(value(L"settings.toml", "video", "fullscreen"), "2");
    EXPECT_EQ(value(L"settings.toml", "video", "low_latency_input"), "false");
}

}  // namespace
}  // namespace quellmark::testing
