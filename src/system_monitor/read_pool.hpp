#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sysmon {

// A small fixed set of threads that help one caller at a time through a list of jobs, so the
// per-process reads of a large table share the kernel's work over a few CPUs. The caller works
// on the jobs too and returns only when all of them are done. The helpers share the caller's
// descriptors, so a job may read the files that the table holds open.
class ReadPool {
public:
    // Helpers beside the caller, at most 7 and fewer on a small machine: reading /proc is the
    // kernel's work, and a huge table is read sooner over several threads.
    static std::size_t default_helpers();

    explicit ReadPool(std::size_t helpers = default_helpers());
    ReadPool(const ReadPool&) = delete;
    ReadPool& operator=(const ReadPool&) = delete;
    ~ReadPool();

    // Calls job(i) once for every i below count, spread over the caller and at most `helpers`
    // of the helpers. The caller first runs meanwhile, when given, while the helpers start on
    // the jobs. An exception from a job or from meanwhile is thrown again here once every job
    // has finished.
    void run(std::size_t count, std::size_t helpers, const std::function<void(std::size_t)>& job,
             const std::function<void()>& meanwhile = {});

    std::size_t helpers() const { return threads_.size(); }

private:
    void help();
    void work_through();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<std::thread> threads_;
    const std::function<void(std::size_t)>* job_ = nullptr;
    std::size_t count_ = 0;
    std::size_t next_ = 0;
    std::size_t unfinished_ = 0;
    std::size_t generation_ = 0;
    std::size_t wanted_ = 0;
    std::size_t joined_ = 0;
    std::exception_ptr failure_;
    bool stopping_ = false;
};

}  // namespace sysmon
