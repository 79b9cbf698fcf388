#pragma once

#include <deque>
#include <functional>
#include <mutex>

#include "framework/task_pool.hpp"

namespace quarn {

// Runs tasks one after another in the order they were posted, on the task pool's threads,
// so a slot's chunks reach its file in the order the page sent them without ever holding
// up the window.
class SerialQueue {
public:
    using Task = std::move_only_function<void()>;

    // The pool must outlive every task posted.
    void post(framework::TaskPool& pool, Task task);

private:
    void drain();

    std::mutex mutex_;
    std::deque<Task> tasks_;
    bool running_ = false;
};

}  // namespace quarn
