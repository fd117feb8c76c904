// A worker thread the window thread can wait for with a time limit. The
// launcher must end even when a worker hangs (a builder that escaped its job
// and keeps its pipe open): after the limit the thread is left to die with
// the process.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <system_error>
#include <thread>
#include <utility>

namespace quellmark::launcher {

class WorkerThread {
public:
    WorkerThread() = default;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;
    ~WorkerThread() { joinWithin(std::chrono::milliseconds(10000)); }

    // Runs work on a new thread; the previous one must have been joined.
    // Throws std::system_error when the system cannot start another thread.
    void start(std::function<void()> work) {
        if (std::exchange(refuseNextStart_, false)) {
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        }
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

    // For tests: the next start fails the way it does when the system has no
    // room for another thread, which cannot be brought about on purpose.
    void refuseNextStart() { refuseNextStart_ = true; }

private:
    std::thread thread_;
    std::future<void> done_;
    bool abandoned_ = false;
    bool refuseNextStart_ = false;
};

}  // namespace quellmark::launcher
