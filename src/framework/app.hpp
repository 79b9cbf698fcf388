#pragma once

#include "framework/event_hub.hpp"
#include "framework/state_registry.hpp"
#include "framework/task_pool.hpp"
#include "framework/window.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace framework {

// What the windowing layer offers to code that knows nothing of it.
class Host {
public:
    virtual ~Host() = default;
    // Runs the work on the thread that owns every window; at once when already there.
    virtual void run_on_main(std::move_only_function<void()> work) = 0;
    // Delivers the event to every web view that listens for it; callable from any thread. The
    // payload keeps its key order, so a record of fixed field order reaches the page as built.
    virtual void emit(std::string event, nlohmann::ordered_json payload) = 0;
    // As emit; `taken` runs on the main thread once every listening page has run its
    // listeners (at once when none listens), so that a sender that waits for it never runs
    // ahead of the pages. A page that has held such an event past kLagBound holds its
    // senders no longer, and is handed no more of these events until it has run all it had.
    virtual void emit_then(std::string event, nlohmann::ordered_json payload, std::move_only_function<void()> taken) {
        emit(std::move(event), std::move(payload));
        taken();
    }
    // Asks the event loop to end the process with this code.
    virtual void exit(int code) = 0;
    // The window with this label, or null.
    virtual std::shared_ptr<Window> window(std::string_view label) = 0;
    // Builds a window; fails when its label is taken.
    [[nodiscard]] virtual std::expected<std::shared_ptr<Window>, std::string> create_window(WindowOptions options) = 0;
};

// The running application: its state objects, its task threads, its event
// listeners and the windowing layer, which is null where no windows exist.
class App {
public:
    StateRegistry& states() { return states_; }
    TaskPool& tasks() { return tasks_; }
    EventHub& events() { return events_; }

    Host* host() const { return host_; }
    void set_host(Host* host) { host_ = host; }

private:
    StateRegistry states_;
    EventHub events_;
    Host* host_ = nullptr;
    // Last, so its threads end before the objects their tasks use.
    TaskPool tasks_;
};

}  // namespace framework
