#include "framework/gtk_host.hpp"

#include "base/json_text.hpp"
#include "framework/gtk_window.hpp"
#include "framework/main_thread.hpp"

#include <gtk/gtk.h>

#include <chrono>
#include <memory>
#include <vector>

namespace framework {

GtkHost::GtkHost(App& app, _WebKitWebContext* web_context, std::string invoke_key, PageScripts scripts,
                 CommandRoad road)
    : app_(app),
      web_context_(web_context),
      invoke_key_(std::move(invoke_key)),
      page_scripts_(std::move(scripts)),
      road_(std::move(road)) {}

void GtkHost::run_on_main(std::move_only_function<void()> work) {
    if (on_main_thread()) {
        work();
    } else {
        post_to_main(std::move(work));
    }
}

namespace {

// How often pages that hold events are looked at: a page that stopped running them holds its
// senders for at most the lag bound and this.
constexpr std::chrono::milliseconds kLagCheck{100};

// Runs the sender's callback when the last page holding it has run the event.
class Taken {
public:
    explicit Taken(std::move_only_function<void()> taken) : taken_(std::move(taken)) {}
    Taken(const Taken&) = delete;
    Taken& operator=(const Taken&) = delete;
    ~Taken() {
        if (taken_) {
            taken_();
        }
    }

private:
    std::move_only_function<void()> taken_;
};

}  // namespace

void GtkHost::emit(std::string event, nlohmann::ordered_json payload) {
    emit_then(std::move(event), std::move(payload), {});
}

void GtkHost::emit_then(std::string event, nlohmann::ordered_json payload, std::move_only_function<void()> taken) {
    post_to_main([this, event = std::move(event), payload = std::move(payload), taken = std::move(taken)]() mutable {
        const auto waiting = taken ? std::make_shared<Taken>(std::move(taken)) : nullptr;
        const auto now = EventHub::Clock::now();
        for (const WebviewListeners& listening : app_.events().listeners(event)) {
            auto target = window(listening.webview);
            if (!target) {
                continue;
            }
            std::move_only_function<void()> ran;
            if (waiting) {
                const auto number = app_.events().hand(listening.webview, waiting, now);
                if (!number) {
                    continue;
                }
                ran = [this, webview = listening.webview, number = *number] { app_.events().taken(webview, number); };
                watch_for_lag();
            }
            nlohmann::ordered_json handlers = nlohmann::ordered_json::array();
            for (const Listener& listener : listening.listeners) {
                handlers.push_back({{"id", listener.event_id}, {"handler", listener.handler}});
            }
            const nlohmann::ordered_json message{{"event", event}, {"listeners", handlers}, {"payload", payload}};
            std::static_pointer_cast<GtkWindowHandle>(target)->evaluate(
                "window.__TL_IPC__&&window.__TL_IPC__._ev(" + base::to_json_text(message) + ")", std::move(ran));
        }
    });
}

void GtkHost::watch_for_lag() {
    if (watching_for_lag_) {
        return;
    }
    watching_for_lag_ = true;
    g_timeout_add(static_cast<guint>(kLagCheck.count()), on_lag_check, this);
}

int GtkHost::on_lag_check(void* data) {
    auto* host = static_cast<GtkHost*>(data);
    host->watching_for_lag_ = host->app_.events().look_for_lag(EventHub::Clock::now());
    return host->watching_for_lag_ ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

void GtkHost::exit(int code) {
    run_on_main([this, code] {
        if (exiting_) {
            return;
        }
        exiting_ = true;
        exit_code_ = code;
        gtk_main_quit();
    });
}

std::shared_ptr<Window> GtkHost::window(std::string_view label) {
    std::lock_guard lock(mutex_);
    const auto found = windows_.find(label);
    return found == windows_.end() ? nullptr : found->second;
}

std::expected<std::shared_ptr<Window>, std::string> GtkHost::create_window(WindowOptions options) {
    return run_on_main_sync([this, &options]() -> std::expected<std::shared_ptr<Window>, std::string> {
        {
            std::lock_guard lock(mutex_);
            if (windows_.contains(options.label)) {
                return std::unexpected("a window with label `" + options.label + "` already exists");
            }
        }
        auto handle = GtkWindowHandle::build(*this, options);
        std::lock_guard lock(mutex_);
        windows_.emplace(options.label, handle);
        return handle;
    });
}

void GtkHost::forget(const std::string& label) {
    bool last = false;
    {
        std::lock_guard lock(mutex_);
        windows_.erase(label);
        last = windows_.empty();
    }
    if (last) {
        exit(0);
    }
}

void GtkHost::close_windows() {
    std::vector<std::shared_ptr<GtkWindowHandle>> open;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [label, handle] : windows_) {
            open.push_back(handle);
        }
    }
    // Destroying runs the window's own handlers, which take the lock again.
    for (const auto& handle : open) {
        handle->destroy_now();
    }
}

}  // namespace framework
