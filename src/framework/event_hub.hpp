#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace framework {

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

// Which web view listens for which event. An event goes only to web views that
// asked for it, so pages that never listened never see terminal output. It
// only keeps the books; delivery is the bridge's.
class EventHub {
public:
    // Adds a listener and answers its id.
    std::uint64_t listen(std::string_view webview, std::string_view event, std::uint64_t handler);
    void unlisten(std::string_view webview, std::string_view event, std::uint64_t event_id);
    // Forgets every listener of the web view; called when a new document commits there.
    void clear(std::string_view webview);
    // Web views in byte order of their id, listeners in the order they were added.
    std::vector<WebviewListeners> listeners(std::string_view event) const;

private:
    using ByEvent = std::map<std::string, std::vector<Listener>, std::less<>>;

    mutable std::mutex mutex_;
    std::map<std::string, ByEvent, std::less<>> webviews_;
    std::uint64_t next_id_ = 1;
};

}  // namespace framework
