#include "launcher/worker_results.h"

#include <utility>

namespace quellmark::launcher {

void WorkerResults::post(HWND window, WorkerResult result) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(result));
    }
    // A notice per result, so one lost to a full message queue delays the
    // result at most until the next; a notice that finds the queue empty
    // (its result went with an earlier one) does nothing.
    if (window != nullptr) PostMessageW(window, MSG_WORKER_RESULTS, 0, 0);
}

std::vector<WorkerResult> WorkerResults::take() {
    std::lock_guard lock(mutex_);
    std::vector<WorkerResult> results(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
    queue_.clear();
    return results;
}

}  // namespace quellmark::launcher
