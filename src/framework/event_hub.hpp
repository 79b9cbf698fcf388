#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace framework {

// How long a page may hold an event that its sender waits for before it no longer holds the sender.
inline constexpr std::chrono::milliseconds kLagBound{1000};

// A sender's share in one event it waits for: the sender goes on once every page let go of it.
using Hold = std::shared_ptr<const void>;

// One page listener: the id the hub gave it and the page's own handler number.
struct Listener {
    std::uint64_t event_id = 0;
    std::uint64_t handler = 0;

    friend bool operator==(const Listener&, const Listener&) = default;
};

// The listeners of one web view for one event.
struct WebviewListeners {
    std::string webview;
    std::vector<Listener> listeners;

    friend bool operator==(const WebviewListeners&, const WebviewListeners&) = default;
};

// Which web view listens for which event, and what each has been handed and not yet run
// of the events whose senders wait for the pages. An event goes only to web views that
// asked for it, so pages that never listened never see terminal output; a page that
// stops running what it is handed stops only itself. It only keeps the books; delivery
// is the bridge's.
class EventHub {
public:
    using Clock = std::chrono::steady_clock;

    explicit EventHub(Clock::duration lag_bound = kLagBound) : lag_bound_(lag_bound) {}

    // Adds a listener and answers its id.
    std::uint64_t listen(std::string_view webview, std::string_view event, std::uint64_t handler);
    void unlisten(std::string_view webview, std::string_view event, std::uint64_t event_id);
    // Forgets every listener of the web view and lets go of all it held; called when its
    // document goes.
    void clear(std::string_view webview);
    // Web views in byte order of their id, listeners in the order they were added.
    std::vector<WebviewListeners> listeners(std::string_view event) const;

    // Hands the web view an event whose sender waits for it, and keeps the sender's hold
    // until the web view has run it; answers the number that taken() gets back. A web view
    // that lags is handed nothing: no number.
    [[nodiscard]] std::optional<std::uint64_t> hand(std::string_view webview, Hold hold, Clock::time_point now);
    // The web view has run the event handed under this number.
    void taken(std::string_view webview, std::uint64_t number);
    // A web view that has held an event since the lag bound before `now` lags from now on:
    // its holds go, and it is handed nothing until it has run everything it was handed.
    // Answers whether a web view that does not lag still holds events, so whether to look again.
    bool look_for_lag(Clock::time_point now);

private:
    using ByEvent = std::map<std::string, std::vector<Listener>, std::less<>>;

    struct Handed {
        Clock::time_point at;
        Hold hold;  // null once the web view lags
    };
    // What one web view was handed and has not run, by number, oldest first.
    struct Backlog {
        std::map<std::uint64_t, Handed> handed;
        bool lagging = false;
    };

    const Clock::duration lag_bound_;
    mutable std::mutex mutex_;
    std::map<std::string, ByEvent, std::less<>> webviews_;
    std::map<std::string, Backlog, std::less<>> backlogs_;
    std::uint64_t next_id_ = 1;
    std::uint64_t next_number_ = 1;
};

}  // namespace framework
