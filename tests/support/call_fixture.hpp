#pragma once

#include "framework/call_router.hpp"
#include "framework/command_call.hpp"
#include "framework/resolver.hpp"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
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
        shared_->arrived.wait_for(lock, std::chrono::seconds(60), [&] { return shared_->answers.size() >= count; });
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

inline framework::Caller caller(std::string label, std::string page_url = "tolvi://localhost/", bool local = true) {
    framework::Caller who;
    who.window_label = label;
    who.webview_label = std::move(label);
    who.page_url = std::move(page_url);
    who.local = local;
    return who;
}

inline framework::CommandCall make_call(std::string name, framework::Payload payload, framework::Resolver resolver,
                                        framework::Caller who = {}, framework::App* app = nullptr) {
    framework::CommandCall call;
    call.name = std::move(name);
    call.payload = std::move(payload);
    call.caller = std::move(who);
    call.app = app;
    call.resolver = std::move(resolver);
    return call;
}

// Sends the call down the whole road from a local page of the window, as that page would,
// and waits for its one answer.
[[nodiscard]] inline framework::Answer route_through(const framework::CommandRoad& road, framework::App& app,
                                                     std::string name, framework::Payload args,
                                                     std::string window = "main") {
    AnswerRecorder recorder;
    framework::route_call(
        make_call(std::move(name), std::move(args), recorder.resolver(), caller(std::move(window)), &app), road);
    return recorder.wait_for(1).at(0);
}

}  // namespace framework_test
