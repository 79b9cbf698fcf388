#include "system_monitor/read_pool.hpp"

#include "base/thread_start.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

namespace sysmon {

std::size_t ReadPool::default_helpers() {
    const std::size_t cpus = std::thread::hardware_concurrency();
    return cpus > 1 ? std::min<std::size_t>(cpus - 1, 7) : 0;
}

ReadPool::ReadPool(std::size_t helpers) {
    threads_.reserve(helpers);
    for (std::size_t i = 0; i < helpers; ++i) {
        auto started = base::start_thread([this] { help(); });
        if (!started) {
            // Fewer helpers only make a refresh slower; the caller alone still does every job.
            break;
        }
        threads_.push_back(std::move(*started));
    }
}

ReadPool::~ReadPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_) {
        thread.join();
    }
}

void ReadPool::run(std::size_t count, std::size_t helpers, const std::function<void(std::size_t)>& job,
                   const std::function<void()>& meanwhile) {
    {
        std::lock_guard lock(mutex_);
        job_ = &job;
        count_ = count;
        next_ = 0;
        unfinished_ = count;
        failure_ = nullptr;
        wanted_ = helpers;
        joined_ = 0;
        ++generation_;
    }
    if (helpers >= threads_.size()) {
        wake_.notify_all();
    } else {
        for (std::size_t i = 0; i < helpers; ++i) {
            wake_.notify_one();
        }
    }
    std::exception_ptr own_failure;
    if (meanwhile) {
        try {
            meanwhile();
        } catch (...) {
            own_failure = std::current_exception();
        }
    }
    work_through();
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return unfinished_ == 0; });
    job_ = nullptr;
    std::exception_ptr job_failure = std::exchange(failure_, nullptr);
    if (own_failure || job_failure) {
        std::rethrow_exception(own_failure ? own_failure : job_failure);
    }
}

void ReadPool::help() {
    std::size_t seen = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || (generation_ != seen && joined_ < wanted_); });
            if (stopping_) {
                return;
            }
            seen = generation_;
            ++joined_;
        }
        work_through();
    }
}

void ReadPool::work_through() {
    for (;;) {
        std::size_t index = 0;
        const std::function<void(std::size_t)>* job = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (job_ == nullptr || next_ >= count_) {
                return;
            }
            index = next_++;
            job = job_;
        }
        std::exception_ptr failure;
        try {
            (*job)(index);
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard lock(mutex_);
        if (failure && !failure_) {
            failure_ = failure;
        }
        if (--unfinished_ == 0) {
            done_.notify_all();
        }
    }
}

}  // namespace sysmon
