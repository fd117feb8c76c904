// Any program on the desktop can send or post messages to the launcher's
// window. Forged creation, DPI, destroy and quit messages, sent from this
// process, change nothing: the launcher keeps its window, its size and its
// title, keeps answering and painting, its disc check goes on, and a build
// is stopped only after the question.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/window/window_test_support.h"

namespace quellmark::testing {
namespace {

int clientWidth(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return client.right;
}

// The launcher still runs and its window answers; a hover over "Settings"
// repaints it and leaving repaints it back.
bool stillWorking(const LauncherWindow& window) {
    DWORD_PTR answer = 0;
    if (WaitForSingleObject(window.process(), 300) != WAIT_TIMEOUT || !IsWindow(window.window()) ||
        SendMessageTimeoutW(window.window(), WM_NULL, 0, 0, SMTO_NORMAL, 5000, &answer) == 0) {
        return false;
    }
    window.move(150, 530);
    if (!window.waitFor([&](const WindowPixels& p) { return canvasPixel(window, p, 45, 512) == seen::PanelHover; })) {
        return false;
    }
    window.move(480, 600);
    return window.waitFor([&](const WindowPixels& p) { return canvasPixel(window, p, 45, 512) == seen::Panel; });
}

KitOptions slowBuild() {
    KitOptions options;
    options.builderExe = QUELLMARK_QUELLMARKBUILDER_EXE;
    options.control = {"gcc.delay_ms=1500"};
    return options;
}

void sendAndWait(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, 5000, &result);
}

void sendDpiChanged(HWND window, WORD dpi, bool withRectangle) {
    RECT suggested{0, 0, 2000, 1400};
    sendAndWait(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), withRectangle ? reinterpret_cast<LPARAM>(&suggested) : 0);
}

struct Forgery {
    const char* name;
    void (*forge)(HWND window);
};

void PrintTo(const Forgery& forgery, std::ostream* out) { *out << forgery.name; }

// Each forgery goes to a launcher of its own, so one that ends the launcher
// does not hide what the others do.
class ForgeryWindowTest : public ::testing::TestWithParam<Forgery> {};

TEST_P(ForgeryWindowTest, ChangesNothing) {
    TestFolder folder;
    writeInstallation(folder.path(), slowBuild());
    LauncherWindow window(folder.path());
    const int width = clientWidth(window.window());
    GetParam().forge(window.window());
    ASSERT_TRUE(stillWorking(window)) << "the launcher stopped working";
    EXPECT_EQ(clientWidth(window.window()), width);
    wchar_t title[64] = {};
    GetWindowTextW(window.window(), title, 64);
    EXPECT_STREQ(title, L"Quellmark Vantorel");
    // The disc check was not stopped: it ends with "BUILD THE GAME".
    EXPECT_TRUE(window.waitFor([&](const WindowPixels& p) { return mainButtonEnabled(window, p); }, 60000));
}

INSTANTIATE_TEST_SUITE_P(
    Forgeries, ForgeryWindowTest,
    ::testing::Values(Forgery{"SecondNcCreate",
                              [](HWND w) {
                                  CREATESTRUCTW creation{};
                                  creation.lpCreateParams = reinterpret_cast<void*>(0x1000);
                                  creation.lpszName = L"Forged";
                                  creation.lpszClass = L"QuellmarkVantorelLauncher";
                                  sendAndWait(w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&creation));
                              }},
                      Forgery{"DpiChangedWithoutRectangle", [](HWND w) { sendDpiChanged(w, 192, false); }},
                      Forgery{"DpiChangedToZero", [](HWND w) { sendDpiChanged(w, 0, true); }},
                      Forgery{"DpiChangedTo47", [](HWND w) { sendDpiChanged(w, 47, true); }},
                      Forgery{"DpiChangedTo961", [](HWND w) { sendDpiChanged(w, 961, true); }},
                      Forgery{"PostedDestroy", [](HWND w) { PostMessageW(w, WM_DESTROY, 0, 0); }},
                      Forgery{"QuitPostedToTheWindow", [](HWND w) { PostMessageW(w, WM_QUIT, 0, 0); }},
                      Forgery{"QuitPostedToItsThread",
                              [](HWND w) {
                                  PostThreadMessageW(GetWindowThreadProcessId(w, nullptr), WM_QUIT, 0, 0);
                              }}),
    [](const ::testing::TestParamInfo<Forgery>& param) { return std::string(param.param.name); });

// During a build, a forged end neither ends the launcher nor stops the build unasked.
TEST(ForgedMessagesWindowTest, AForgedEndDuringABuildStopsNothing) {
    TestFolder folder;
    writeInstallation(folder.path(), slowBuild());
    LauncherWindow window(folder.path());
    const auto enabled = [&](const WindowPixels& p) { return mainButtonEnabled(window, p); };
    ASSERT_TRUE(window.waitFor(enabled, 60000));
    window.click(480, 450);
    ASSERT_TRUE(window.waitFor([&](const WindowPixels& p) { return !enabled(p); }));
    ASSERT_TRUE(eventually([] { return !runningProcesses({L"QuellmarkBuilder.exe"}).empty(); }));
    PostMessageW(window.window(), WM_DESTROY, 0, 0);
    PostThreadMessageW(GetWindowThreadProcessId(window.window(), nullptr), WM_QUIT, 0, 0);
    ASSERT_TRUE(stillWorking(window));
    EXPECT_FALSE(runningProcesses({L"QuellmarkBuilder.exe"}).empty()) << "the build was stopped";
    // A real close still asks first; Cancel keeps the build.
    window.close();
    ASSERT_TRUE(answerMessageBox(window.processId(), L"Quellmark Vantorel", IDCANCEL));
    EXPECT_TRUE(stillWorking(window));
    EXPECT_FALSE(runningProcesses({L"QuellmarkBuilder.exe"}).empty());
}

}  // namespace
}  // namespace quellmark::testing
