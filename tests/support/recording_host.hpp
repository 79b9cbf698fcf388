#pragma once

#include "framework/app.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace test_support {

struct Event {
    std::string name;
    nlohmann::ordered_json payload;
};

// A windowing layer that keeps every event sent to it, from any thread, in order.
class RecordingHost : public framework::Host {
public:
    void run_on_main(std::move_only_function<void()> work) override { work(); }
    void emit(std::string event, nlohmann::ordered_json payload) override {
        std::lock_guard lock(mutex_);
        events_.push_back({std::move(event), std::move(payload)});
        arrived_.notify_all();
    }
    void exit(int) override {}
    std::shared_ptr<framework::Window> window(std::string_view) override { return nullptr; }
    [[nodiscard]] std::expected<std::shared_ptr<framework::Window>, std::string> create_window(
        framework::WindowOptions) override {
        return std::unexpected("no windows here");
    }

    // The events of one session so far.
    std::vector<Event> of(std::uint32_t id) const {
        std::lock_guard lock(mutex_);
        return matching(id);
    }

    // Waits until the session's events satisfy the test, then answers them.
    std::vector<Event> wait(std::uint32_t id, const std::function<bool(const std::vector<Event>&)>& done,
                            std::chrono::milliseconds limit = std::chrono::seconds(10)) const {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, limit, [&] { return done(matching(id)); });
        return matching(id);
    }

    // Waits for the session's "pty-exit".
    std::vector<Event> wait_exit(std::uint32_t id, std::chrono::milliseconds limit = std::chrono::seconds(10)) const {
        return wait(
            id, [](const std::vector<Event>& events) { return !events.empty() && events.back().name == "pty-exit"; },
            limit);
    }

    // Waits until the session's output so far holds the text.
    std::string wait_output(std::uint32_t id, const std::string& part,
                            std::chrono::milliseconds limit = std::chrono::seconds(10)) const {
        const auto events = wait(
            id, [&](const std::vector<Event>& seen) { return output(seen).find(part) != std::string::npos; }, limit);
        return output(events);
    }

    static std::string output(const std::vector<Event>& events) {
        std::string text;
        for (const Event& event : events) {
            if (event.name == "pty-data") {
                text += event.payload.at("data").get<std::string>();
            }
        }
        return text;
    }

private:
    std::vector<Event> matching(std::uint32_t id) const {
        std::vector<Event> found;
        for (const Event& event : events_) {
            if (event.payload.at("id") == id) {
                found.push_back(event);
            }
        }
        return found;
    }

    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::vector<Event> events_;
};

// An application whose events are recorded. It is never destroyed: session readers are
// detached and may still send while a test ends.
struct RecordedApp {
    framework::App* app;
    RecordingHost* host;
};

inline RecordedApp recorded_app() {
    // Held by leaked lists, so that no destructor at exit runs under a late reader.
    static auto* apps = new std::vector<std::unique_ptr<framework::App>>;
    static auto* hosts = new std::vector<std::unique_ptr<RecordingHost>>;
    apps->push_back(std::make_unique<framework::App>());
    hosts->push_back(std::make_unique<RecordingHost>());
    apps->back()->set_host(hosts->back().get());
    return {apps->back().get(), hosts->back().get()};
}

}  // namespace test_support
