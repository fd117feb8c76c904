// A screen reader for the window tests: msaa_reader, run as a separate
// process, reads a window's client object, presses its elements and listens
// to its events. Include it in one test file of a target that DEPENDS on
// msaa_reader.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/process_run.h"
#include "tests/support/text_lines.h"
#include "tests/window/window_test_support.h"

namespace quellmark::testing {

inline const std::wstring readerExe = QUELLMARK_MSAA_READER_EXE;

inline std::wstring handleText(HWND window) { return std::to_wstring(reinterpret_cast<uintptr_t>(window)); }

struct Reading {
    DWORD exitCode = 1;
    std::vector<std::string> lines;  // without line ends
};

inline Reading runReader(const ArgumentList& arguments, DWORD timeoutMs = 60000,
                         const std::function<void(const std::string&)>& onOutput = {}) {
    ArgumentList command{readerExe};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const ProcessResult run = runCaptured(command, {}, L"", timeoutMs, onOutput);
    Reading reading{run.exitCode, linesOf(run.output)};
    for (std::string& line : reading.lines) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
    }
    return reading;
}

inline Reading readWindow(HWND window, bool locations = false) {
    if (locations) return runReader({L"read", handleText(window), L"--locations"});
    return runReader({L"read", handleText(window)});
}

// Presses the element with this name through its default action.
inline bool press(HWND window, const std::wstring& name) {
    return runReader({L"press", handleText(window), name}).exitCode == 0;
}

// Reads the window until a reading has the line and the page has settled (the reading before it was the
// same), and returns that reading; or times out. A reading asks for one element after another, so one
// taken while the page changes mixes the page before with the page after.
inline Reading readUntil(HWND window, const std::string& line, DWORD timeoutMs = 30000) {
    Reading reading;
    eventually(
        [&] {
            const Reading before = std::exchange(reading, readWindow(window));
            return hasLine(reading.lines, line) && reading.lines == before.lines;
        },
        timeoutMs);
    return reading;
}

// A reader listening to the window's events in the background until an
// event of the kind stopEvent names an element called stopName, or timeoutMs pass.
class EventListener {
public:
    EventListener(HWND window, const std::wstring& stopEvent, const std::wstring& stopName, DWORD timeoutMs)
        : thread_([this, window, stopEvent, stopName, timeoutMs] {
              events_ = runReader({L"events", handleText(window), stopEvent, stopName, std::to_wstring(timeoutMs)},
                                  timeoutMs + 30000, [this](const std::string& output) {
                                      if (output.find("listening") != std::string::npos) listening_ = true;
                                  });
              ended_ = true;
          }) {}
    EventListener(const EventListener&) = delete;
    EventListener& operator=(const EventListener&) = delete;
    ~EventListener() {
        if (thread_.joinable()) thread_.join();
    }

    // Whether the hook is in place (false when the reader ended without it).
    bool waitUntilListening() {
        return eventually([&] { return listening_.load() || ended_.load(); }) && listening_;
    }
    // Its lines, once it has ended.
    const Reading& events() {
        if (thread_.joinable()) thread_.join();
        return events_;
    }

private:
    std::atomic<bool> listening_{false};
    std::atomic<bool> ended_{false};
    Reading events_;
    std::thread thread_;
};

}  // namespace quellmark::testing
