#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace framework {

// Threads for command bodies that may wait on the network, installers or other
// programs. No thread exists until the first task; a task finds an idle thread or
// gets a new one up to the cap, so a few slow tasks cannot hold up the rest.
// Threads that stay idle for a while end. Handing over a task never waits.
class TaskPool {
public:
    using Task = std::move_only_function<void()>;

    static constexpr std::size_t kMaxThreads = 64;
    static constexpr std::chrono::milliseconds kIdleTimeout{10000};

    explicit TaskPool(std::size_t max_threads = kMaxThreads, std::chrono::milliseconds idle_timeout = kIdleTimeout);
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;
    // Runs the tasks still queued, then joins every thread.
    ~TaskPool();

    void spawn(Task task);

    // Threads alive now, idle ones included.
    std::size_t threads() const;

private:
    void work();

    const std::size_t max_threads_;
    const std::chrono::milliseconds idle_timeout_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> queue_;
    std::unordered_map<std::thread::id, std::thread> workers_;
    // The last thread that ended for idleness; the next one to end joins it, the destructor joins the last.
    std::thread ended_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

}  // namespace framework
