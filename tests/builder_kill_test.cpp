// The builder killed from outside, the way a crash or the task manager ends
// it: everything it started must end with it, because no child holds its own
// job open.
#include <gtest/gtest.h>

#include <functional>

#include "common/win_handle.h"
#include "tests/builder_run.h"
#include "tests/support/test_folder.h"

namespace quellmark::testing {
namespace {

// Runs the builder on the kit, outside any job of ours (a job of the test
// would end the whole tree by itself), until ready() holds; then kills the
// builder process alone. False when ready() never held.
bool killBuilderWhen(const KitInfo& kit, const std::vector<std::wstring>& extra, const std::function<bool()>& ready) {
    ArgumentList arguments{builderExe, L"--root", kit.root.wstring(), L"--log", (kit.root / "build.log").wstring()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    UniqueHandle input = openNullDevice(GENERIC_READ);
    UniqueHandle output = openNullDevice(GENERIC_WRITE);
    const PROCESS_INFORMATION info = createProcessWithHandles(builderExe, buildCommandLine(arguments), CREATE_NO_WINDOW,
                                                              L"", L"", {input.get(), output.get(), output.get(), true});
    UniqueHandle thread(info.hThread);
    UniqueHandle builder(info.hProcess);
    const ULONGLONG deadline = GetTickCount64() + 120000;
    while (!ready()) {
        if (WaitForSingleObject(builder.get(), 50) != WAIT_TIMEOUT || GetTickCount64() > deadline) return false;
    }
    TerminateProcess(builder.get(), 1);
    WaitForSingleObject(builder.get(), 10000);
    return true;
}

// The processes of the build still running 5 s after the kill; ends them, so
// a failure leaves nothing behind for the next test.
std::vector<uint32_t> survivors(const KitInfo& kit) {
    const std::vector<uint32_t> left = processesLeft(kit.root, 5000);
    for (const uint32_t pid : left) {
        UniqueHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, pid));
        if (process) TerminateProcess(process.get(), 1);
    }
    return left;
}

// How many runs of the program have started: their traces exist (a trace
// being rewritten at this moment cannot be read, but its name is there).
size_t runsOf(const KitInfo& kit, const std::string& stem) {
    size_t runs = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(programFolder(kit.root, stem) / "trace", error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(stem + "-", 0) == 0 && entry.path().extension() == ".txt") ++runs;
    }
    return runs;
}

TEST(BuilderKillTest, KilledDuringTheCompileStepEndsEveryCompiler) {
    TestFolder folder;
    KitOptions options;
    options.compileUnits = 8;
    options.control = {"gcc.delay_ms=60000", "gcc.linger=1"};
    const KitInfo kit = writeKit(folder / "Quellmark", options);
    ASSERT_TRUE(killBuilderWhen(kit, {L"--jobs", L"4"}, [&] { return runsOf(kit, "gcc") >= 4; }));
    EXPECT_EQ(survivors(kit), std::vector<uint32_t>{});
    EXPECT_FALSE(std::filesystem::exists(kit.root / "game" / "build-stamp.json"));
}

TEST(BuilderKillTest, KilledDuringTheFirstStartEndsTheGame) {
    TestFolder folder;
    KitOptions options;
    options.control = {"QuellmarkVantorel.start_delay_ms=60000"};
    const KitInfo kit = writeKit(folder / "Quellmark", options);
    ASSERT_TRUE(killBuilderWhen(kit, {}, [&] { return runsOf(kit, "QuellmarkVantorel") >= 1; }));
    EXPECT_EQ(survivors(kit), std::vector<uint32_t>{});
    EXPECT_FALSE(std::filesystem::exists(kit.root / "game" / "build-stamp.json"));
}

}  // namespace
}  // namespace quellmark::testing
