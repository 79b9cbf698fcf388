#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <string>
#include <thread>

namespace test_support {

// A FIFO that a reader must never wait on. Should a reader still be waiting for a writer a
// second after the feeder was made, the feeder writes the text and closes, so the wait ends
// and fed() tells the test.
class FifoFeeder {
public:
    FifoFeeder(const std::string& path, std::string text) : text_(std::move(text)) {
        ::mkfifo(path.c_str(), 0600);
        // A reader that gave up may be gone when the text is written.
        std::signal(SIGPIPE, SIG_IGN);
        thread_ = std::thread([this, path] {
            std::unique_lock lock(mutex_);
            if (stopped_.wait_for(lock, std::chrono::seconds(1), [this] { return stop_; })) {
                return;
            }
            while (!stop_) {
                lock.unlock();
                const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    fed_.store(::write(fd, text_.data(), text_.size()) > 0);
                    ::close(fd);
                    return;
                }
                lock.lock();
                stopped_.wait_for(lock, std::chrono::milliseconds(5), [this] { return stop_; });
            }
        });
    }
    FifoFeeder(const FifoFeeder&) = delete;
    FifoFeeder& operator=(const FifoFeeder&) = delete;
    ~FifoFeeder() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        stopped_.notify_all();
        thread_.join();
    }

    bool fed() const { return fed_.load(); }

private:
    std::string text_;
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stop_ = false;
    std::atomic<bool> fed_{false};
    std::thread thread_;
};

}  // namespace test_support
