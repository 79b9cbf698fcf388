#include "framework/event_hub.hpp"

#include <algorithm>

namespace framework {

std::uint64_t EventHub::listen(std::string_view webview, std::string_view event, std::uint64_t handler) {
    std::lock_guard lock(mutex_);
    auto view = webviews_.try_emplace(std::string(webview)).first;
    auto listeners = view->second.try_emplace(std::string(event)).first;
    const std::uint64_t id = next_id_++;
    listeners->second.push_back({id, handler});
    return id;
}

void EventHub::unlisten(std::string_view webview, std::string_view event, std::uint64_t event_id) {
    std::lock_guard lock(mutex_);
    const auto view = webviews_.find(webview);
    if (view == webviews_.end()) {
        return;
    }
    const auto listeners = view->second.find(event);
    if (listeners == view->second.end()) {
        return;
    }
    std::erase_if(listeners->second, [event_id](const Listener& l) { return l.event_id == event_id; });
    if (listeners->second.empty()) {
        view->second.erase(listeners);
    }
    if (view->second.empty()) {
        webviews_.erase(view);
    }
}

void EventHub::clear(std::string_view webview) {
    // Let go of after the lock: a sender's callback may run then.
    Backlog gone;
    std::lock_guard lock(mutex_);
    if (const auto view = webviews_.find(webview); view != webviews_.end()) {
        webviews_.erase(view);
    }
    if (const auto backlog = backlogs_.find(webview); backlog != backlogs_.end()) {
        gone = std::move(backlog->second);
        backlogs_.erase(backlog);
    }
}

std::vector<WebviewListeners> EventHub::listeners(std::string_view event) const {
    std::lock_guard lock(mutex_);
    std::vector<WebviewListeners> found;
    for (const auto& [webview, by_event] : webviews_) {
        if (const auto it = by_event.find(event); it != by_event.end()) {
            found.push_back({webview, it->second});
        }
    }
    return found;
}

std::optional<std::uint64_t> EventHub::hand(std::string_view webview, Hold hold, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    Backlog& backlog = backlogs_.try_emplace(std::string(webview)).first->second;
    if (backlog.lagging) {
        return std::nullopt;
    }
    const std::uint64_t number = next_number_++;
    backlog.handed.emplace(number, Handed{now, std::move(hold)});
    return number;
}

void EventHub::taken(std::string_view webview, std::uint64_t number) {
    Hold going;
    std::lock_guard lock(mutex_);
    const auto backlog = backlogs_.find(webview);
    if (backlog == backlogs_.end()) {
        return;
    }
    if (const auto handed = backlog->second.handed.find(number); handed != backlog->second.handed.end()) {
        going = std::move(handed->second.hold);
        backlog->second.handed.erase(handed);
    }
    // Caught up: a page that lagged is handed events again.
    if (backlog->second.handed.empty()) {
        backlogs_.erase(backlog);
    }
}

bool EventHub::look_for_lag(Clock::time_point now) {
    std::vector<Hold> going;
    std::lock_guard lock(mutex_);
    bool holding = false;
    for (auto& [webview, backlog] : backlogs_) {
        if (backlog.lagging || backlog.handed.empty()) {
            continue;
        }
        if (now - backlog.handed.begin()->second.at < lag_bound_) {
            holding = true;
            continue;
        }
        backlog.lagging = true;
        for (auto& [number, handed] : backlog.handed) {
            going.push_back(std::move(handed.hold));
        }
    }
    return holding;
}

}  // namespace framework
