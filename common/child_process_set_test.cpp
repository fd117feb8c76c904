#include "common/child_process_set.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/text.h"
#include "common/win_handle.h"
#include "tests/support/process_run.h"

namespace quellmark {
namespace {

using testing::grandchildPid;
using testing::processIsRunning;

const std::wstring helper = QUELLMARK_CHILD_HELPER_EXE;

ArgumentList script(std::initializer_list<std::wstring> commands) {
    ArgumentList arguments{helper};
    arguments.insert(arguments.end(), commands);
    return arguments;
}

// Waits until the set is empty, collecting what every pass handed back.
std::vector<FinishedChild> waitForAll(ProcessSet& set) {
    std::vector<FinishedChild> all;
    const ULONGLONG deadline = GetTickCount64() + 120000;
    while (set.size() > 0 && GetTickCount64() < deadline) {
        for (FinishedChild& child : set.wait(100)) all.push_back(std::move(child));
    }
    return all;
}

// Which of more handles than one wait takes are signalled, events standing
// in for processes; a handle the wait refuses counts as signalled.
TEST(SignalledHandlesTest, FindsEverySignalledHandleInEveryGroupOf64) {
    std::vector<UniqueHandle> events;
    std::vector<HANDLE> handles;
    for (int i = 0; i < 130; ++i) {
        events.emplace_back(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        handles.push_back(events.back().get());
    }
    EXPECT_EQ(signalledHandles(handles), std::vector<size_t>{});
    const std::vector<size_t> set = {0, 1, 63, 64, 100, 129};
    for (const size_t i : set) SetEvent(handles[i]);
    EXPECT_EQ(signalledHandles(handles), set);
    handles[70] = nullptr;
    EXPECT_EQ(signalledHandles(handles), (std::vector<size_t>{0, 1, 63, 64, 70, 100, 129}));
    EXPECT_EQ(signalledHandles({}), std::vector<size_t>{});
}

TEST(ProcessSetTest, HandsBackEveryChildWithItsOutputAndExitCode) {
    struct Case {
        uint64_t tag;
        ArgumentList arguments;
        DWORD exitCode;
        std::string output;
    };
    const Case cases[] = {
        {7, script({L"out", L"one", L"err", L"two", L"exit", L"3"}), 3, "one\ntwo\n"},
        {3, script({L"sleep", L"400", L"out", L"late"}), 0, "late\n"},
        {9, script({L"exit", L"-1073741819"}), 3221225477u, ""},
        // More than any pipe holds: drained while the others are waited for.
        {1, script({L"big", L"8", L"out", L"end"}), 0, std::string(8u << 20, 'x') + "end\n"},
    };
    ProcessSet set(std::size(cases));
    for (const Case& c : cases) set.start(c.tag, c.arguments, L"", L"", 0);
    EXPECT_EQ(set.size(), std::size(cases));
    const std::vector<FinishedChild> finished = waitForAll(set);
    ASSERT_EQ(finished.size(), std::size(cases));
    for (const Case& c : cases) {
        const auto child = std::find_if(finished.begin(), finished.end(), [&](const FinishedChild& f) { return f.tag == c.tag; });
        ASSERT_NE(child, finished.end()) << c.tag;
        EXPECT_EQ(child->exitCode, c.exitCode) << c.tag;
        EXPECT_TRUE(child->output == c.output) << c.tag << ": " << child->output.size() << " bytes";
    }
}

TEST(ProcessSetTest, AWaitReturnsAsSoonAsOneChildEndsAndNotBefore) {
    ProcessSet set(2);
    set.start(1, script({L"sleep", L"120000"}), L"", L"", 0);
    set.start(2, script({L"sleep", L"300"}), L"", L"", 0);
    EXPECT_TRUE(set.wait(0).empty());
    const ULONGLONG before = GetTickCount64();
    std::vector<FinishedChild> finished = set.wait(60000);
    EXPECT_LT(GetTickCount64() - before, 30000u);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished.front().tag, 2u);
    EXPECT_EQ(set.size(), 1u);
}

// A child that prints all the time does not make the passes come faster:
// each lasts its interval, and what the child printed meanwhile is taken.
TEST(ProcessSetTest, OutputThatFlowsIsTakenWithinThePassWithoutEndingIt) {
    ProcessSet set;
    set.start(0, script({L"lines", L"100000", L"1"}), L"", L"", 0);
    std::string taken;
    for (int pass = 0; pass < 4; ++pass) {
        const ULONGLONG before = GetTickCount64();
        EXPECT_TRUE(set.wait(300).empty());
        EXPECT_GE(GetTickCount64() - before, 290u) << pass;
        const std::string piece = set.takeOutput(0);
        if (pass > 0) {
            EXPECT_NE(piece, "") << pass;
        }
        taken += piece;
    }
    EXPECT_EQ(taken.rfind("line 1\n", 0), 0u);
}

// Every pass drains every pipe, also one woken by another child's end: a
// compiler must not wait on its full pipe because a neighbour ended first.
// Events stand in for the ends of the other two.
TEST(ProcessSetTest, APassWokenByOneEndDrainsEveryPipe) {
    ChildProcess writer;
    writer.start(script({L"sleep", L"300", L"out", L"written", L"sleep", L"120000"}), L"", L"", true, 0);
    const UniqueHandle firstEnd(CreateEventW(nullptr, TRUE, TRUE, nullptr));
    const UniqueHandle secondEnd(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ProcessSet set(3);
    set.follow(0, writer.process(), writer.output());
    set.follow(1, firstEnd.get(), nullptr);
    set.follow(2, secondEnd.get(), nullptr);
    ASSERT_EQ(set.wait(60000).size(), 1u);

    // The line waits in the pipe before the next pass is woken.
    DWORD waiting = 0;
    const ULONGLONG deadline = GetTickCount64() + 60000;
    while (PeekNamedPipe(writer.output(), nullptr, 0, nullptr, &waiting, nullptr) && waiting == 0 &&
           GetTickCount64() < deadline) {
        Sleep(10);
    }
    ASSERT_GT(waiting, 0u);
    SetEvent(secondEnd.get());
    const std::vector<FinishedChild> finished = set.wait(60000);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished.front().tag, 2u);
    EXPECT_EQ(set.takeOutput(0), "written\n");
}

// More children than one platform wait can watch: each one's end still
// wakes the wait.
TEST(ProcessSetTest, PastTheWaitLimitEveryChildIsHandedBack) {
    constexpr uint64_t children = 70;
    ProcessSet set(children);
    for (uint64_t tag = 0; tag < children; ++tag) {
        set.start(tag, script({L"sleep", tag + 1 == children ? L"300" : L"120000", L"out", std::to_wstring(tag)}), L"", L"", 0);
    }
    std::vector<FinishedChild> finished = set.wait(60000);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished.front().tag, children - 1);
    EXPECT_EQ(finished.front().output, std::to_string(children - 1) + "\n");
    EXPECT_EQ(set.stop(0).tag, 0u);
    EXPECT_EQ(set.size(), children - 2);
}

TEST(ProcessSetTest, TakesOutputWhileAChildRunsAndStopEndsItsWholeTree) {
    ProcessSet set;
    set.start(5, script({L"out", L"early", L"grandchild", L"60000", L"sleep", L"60000"}), L"", L"", 0);
    std::string output;
    const ULONGLONG deadline = GetTickCount64() + 60000;
    while (output.find("grandchild ") == std::string::npos && GetTickCount64() < deadline) {
        ASSERT_TRUE(set.wait(50).empty());
        output += set.takeOutput(5);
    }
    EXPECT_EQ(output.rfind("early\n", 0), 0u) << output;
    const DWORD grandchild = grandchildPid(output);
    ASSERT_NE(grandchild, 0u) << output;
    EXPECT_TRUE(processIsRunning(grandchild));

    const FinishedChild stopped = set.stop(5);
    EXPECT_EQ(stopped.tag, 5u);
    EXPECT_EQ(stopped.exitCode, 1u);
    EXPECT_EQ(set.size(), 0u);
    EXPECT_FALSE(processIsRunning(grandchild, 5000));
}

TEST(ProcessSetTest, AChildHandedBackTakesWhatItLeftRunningAlong) {
    const FinishedChild child = runChild(script({L"grandchild", L"60000", L"exit", L"4"}), L"", L"", 0, 50);
    EXPECT_EQ(child.exitCode, 4u);
    const DWORD grandchild = grandchildPid(child.output);
    ASSERT_NE(grandchild, 0u) << child.output;
    EXPECT_FALSE(processIsRunning(grandchild, 5000));
}

// The launcher's build thread follows a builder that the window thread owns:
// the set reports its end but leaves the handles and the job to the owner.
TEST(ProcessSetTest, AFollowedChildIsReportedButLeftToItsOwner) {
    ChildProcess owned;
    owned.start(script({L"out", L"followed", L"exit", L"2"}), L"", L"", true, 0);
    ProcessSet set;
    set.follow(0, owned.process(), owned.output());
    const std::vector<FinishedChild> finished = waitForAll(set);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished.front().output, "followed\n");
    EXPECT_EQ(finished.front().exitCode, 2u);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(owned.process(), &code));
    EXPECT_EQ(code, 2u);
}

TEST(ConsoleTest, ChildrenShareTheParentsConsoleOnlyWhenThereIsOne) {
    EXPECT_EQ(consoleFlagsFor(true), 0u);
    EXPECT_EQ(consoleFlagsFor(false), static_cast<DWORD>(CREATE_NO_WINDOW));
    // The helper always has a console, ours or a hidden one of its own; it
    // titles it and starts a copy of itself, which prints the title it sees.
    const FinishedChild parent = runChild(script({L"console-child"}), L"", L"", 0, 50);
    const std::vector<std::string> lines = splitLines(parent.output);
    ASSERT_EQ(lines.size(), 2u) << parent.output;
    EXPECT_EQ(lines[0].rfind("console title child-helper-", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], lines[0]);
}

}  // namespace
}  // namespace quellmark
