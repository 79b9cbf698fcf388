#include "quarn/serial_queue.hpp"

namespace quarn {

void SerialQueue::post(framework::TaskPool& pool, Task task) {
    {
        const std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        if (running_) {
            return;
        }
        running_ = true;
    }
    pool.spawn([this] { drain(); });
}

void SerialQueue::drain() {
    while (true) {
        Task task;
        {
            const std::lock_guard lock(mutex_);
            if (tasks_.empty()) {
                running_ = false;
                return;
            }
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
}

}  // namespace quarn
