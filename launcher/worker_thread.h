// A worker thread the window thread can wait for with a time limit. The
// launcher must end even when a worker hangs (a builder that escaped its job
// and keeps its pipe open): after the limit the thread is left to die with
// the process.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace quellmark::launcher {

class WorkerThread {
public:
    WorkerThread() = default;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;
    ~WorkerThread() { joinWithin(std::chrono::milliseconds(10000)); }

    // Runs work on a new thread; the previous one must have been joined.
    void start(std::function<void()> work) {
        std::promise<void> finished;
        done_ = finished.get_future();
        thread_ = std::thread([work = std::move(work), finished = std::move(finished)]() mutable {
            work();
            finished.set_value();
        });
    }
    bool joinable() const { return thread_.joinable(); }
    // Whether a thread was let go by joinWithin and may still be running.
    bool abandoned() const { return abandoned_; }
    void join() {
        if (thread_.joinable()) thread_.join();
    }
    // Joins the thread if it finishes within the limit; otherwise lets it go
    // and returns false.
    bool joinWithin(std::chrono::milliseconds limit) {
        if (!thread_.joinable()) return true;
        if (done_.wait_for(limit) == std::future_status::ready) {
            thread_.join();
            return true;
        }
        thread_.detach();
        abandoned_ = true;
        return false;
    }

private:
    std::thread thread_;
    std::future<void> done_;
    bool abandoned_ = false;
};

}  // namespace quellmark::launcher
