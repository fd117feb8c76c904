// How the worker threads (disc check, build watch, support report) hand their results to the
// window thread. A result goes into this queue, owned by the launcher, and
// the window is only told to look at it (MSG_WORKER_RESULTS carries nothing).
// Any program on the desktop can post a message to our window, so a message
// must never carry a pointer we would free or a verdict we would believe.
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace quellmark::launcher {

constexpr UINT MSG_WORKER_RESULTS = WM_APP + 1;

struct WorkerResult {
    enum class Kind { DiscProgress, DiscChecked, BuildLine, BuildFinished, LastBuildRead, ReportWritten };
    Kind kind;
    int32_t value;      // percent; 1/0 verified; a build line's percent or -1; the builder's exit code; 0; 0
    std::wstring text;  // a build line's text
};

class WorkerResults {
public:
    // Queues the result and tells the window (if any) to look.
    void post(HWND window, WorkerResult result);
    // Everything queued so far, oldest first.
    std::vector<WorkerResult> take();

private:
    std::mutex mutex_;
    std::deque<WorkerResult> queue_;
};

}  // namespace quellmark::launcher
