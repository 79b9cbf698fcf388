#pragma once

#include "framework/resolver.hpp"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace framework_test {

// Keeps every answer sent through its resolvers, from any thread, so a test can
// see both what was answered and that nothing was answered twice.
class AnswerRecorder {
public:
    framework::Resolver resolver() {
        return framework::Resolver([shared = shared_](framework::Answer answer) {
            {
                std::lock_guard lock(shared->mutex);
                shared->answers.push_back(std::move(answer));
            }
            shared->arrived.notify_all();
        });
    }

    // The answers once at least `count` have arrived, or those there are after a generous wait.
    std::vector<framework::Answer> wait_for(std::size_t count) const {
        std::unique_lock lock(shared_->mutex);
        shared_->arrived.wait_for(lock, std::chrono::seconds(60),
                                  [&] { return shared_->answers.size() >= count; });
        return shared_->answers;
    }

    std::vector<framework::Answer> answers() const {
        std::lock_guard lock(shared_->mutex);
        return shared_->answers;
    }

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable arrived;
        std::vector<framework::Answer> answers;
    };
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace framework_test
