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
    std::lock_guard lock(mutex_);
    if (const auto view = webviews_.find(webview); view != webviews_.end()) {
        webviews_.erase(view);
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

}  // namespace framework
