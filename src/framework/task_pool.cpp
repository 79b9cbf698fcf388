/*
 * Runs tasks on threads that it starts as needed and lets go when idle. spawn queues a task and
 * wakes or starts a thread; each thread loops in work, taking from the front of the queue. One
 * mutex guards the shared fields and is released while a task runs or a thread is joined.
 */
#include "framework/task_pool.hpp"

#include "base/expected.hpp"
#include "base/thread_start.hpp"

#include <cstdio>
#include <exception>
#include <system_error>
#include <utility>
#include <vector>

namespace framework {

TaskPool::TaskPool(std::size_t max_threads, std::chrono::milliseconds idle_timeout)
    : max_threads_(max_threads == 0 ? 1 : max_threads), idle_timeout_(idle_timeout) {}

TaskPool::~TaskPool() {
    std::vector<std::thread> threads;
    {
        // The handles are taken under the lock but joined without it, as the threads need it to
        // finish.
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (auto& [id, thread] : workers_) {
            threads.push_back(std::move(thread));
        }
        workers_.clear();
        if (ended_.joinable()) {
            threads.push_back(std::move(ended_));
        }
    }
    wake_.notify_all();
    for (auto& thread : threads) {
        thread.join();
    }
}

void TaskPool::spawn(Task task) {
    // Declared outside the lock's scope, so a task that cannot run is destroyed after the lock is
    // released.
    Task unstarted;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(task));
        // The queue's length is compared because an idle thread may not have woken yet: with one
        // idle, a second quick task makes 2 > 1 and starts a thread.
        if (queue_.size() > idle_ && workers_.size() < max_threads_) {
            // The new thread blocks on mutex_ until this scope ends, so its entry in workers_ is
            // in place before it can look for it.
            if (auto thread = base::start_thread([this] { work(); })) {
                const auto id = thread->get_id();
                workers_.emplace(id, std::move(*thread));
            } else {
                base::log_dropped("task pool: start a thread", thread);
                if (workers_.empty()) {
                    // Nothing would ever run the task; dropping it answers its call.
                    unstarted = std::move(queue_.back());
                    queue_.pop_back();
                }
            }
        }
    }
    wake_.notify_one();
}

std::size_t TaskPool::threads() const {
    std::lock_guard lock(mutex_);
    return workers_.size();
}

void TaskPool::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!queue_.empty()) {
            Task task = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            try {
                task();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "task pool: a task failed: %s\n", e.what());
            } catch (...) {
                std::fprintf(stderr, "task pool: a task failed\n");
            }
            // The task's captures go before the lock is taken again, since they may answer a call.
            task = nullptr;
            lock.lock();
            continue;
        }
        if (stopping_) {
            return;
        }
        ++idle_;
        const bool woken = wake_.wait_for(lock, idle_timeout_, [this] { return stopping_ || !queue_.empty(); });
        --idle_;
        if (!woken) {
            break;
        }
    }
    // Not reached once stopping_ is set, since the wait then answers true, so the destructor has
    // not yet emptied workers_ and the entry is there.
    auto self = workers_.extract(std::this_thread::get_id());
    std::thread previous = std::exchange(ended_, std::move(self.mapped()));
    lock.unlock();
    if (previous.joinable()) {
        previous.join();
    }
}

}  // namespace framework
