#pragma once

#include "framework/app.hpp"
#include "framework/call_router.hpp"
#include "framework/window.hpp"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

struct _WebKitWebContext;

namespace framework {

class GtkWindowHandle;

// The scripts that run first in every window's top frame: the page interface in the
// page's world and, with this run's key, the script of the program's own world.
struct PageScripts {
    std::string page_interface;
    std::string call_world;
};

// The windowing layer over GTK and WebKitGTK: the windows by label, the
// command bridge's settings and event delivery. Lives as long as the process.
class GtkHost final : public Host {
public:
    GtkHost(App& app, _WebKitWebContext* web_context, std::string invoke_key, PageScripts scripts, CommandRoad road);

    void run_on_main(std::move_only_function<void()> work) override;
    void emit(std::string event, nlohmann::ordered_json payload) override;
    void emit_then(std::string event, nlohmann::ordered_json payload, std::move_only_function<void()> taken) override;
    void exit(int code) override;
    std::shared_ptr<Window> window(std::string_view label) override;
    [[nodiscard]] std::expected<std::shared_ptr<Window>, std::string> create_window(WindowOptions options) override;

    App& app() { return app_; }
    _WebKitWebContext* web_context() const { return web_context_; }
    const std::string& invoke_key() const { return invoke_key_; }
    const PageScripts& page_scripts() const { return page_scripts_; }
    const CommandRoad& road() const { return road_; }

    // Called on the main thread when a window's widget is gone; the last one ends the loop with code 0.
    void forget(const std::string& label);
    // Closes every window, on the main thread; for an orderly end of the program.
    void close_windows();
    int exit_code() const { return exit_code_; }

private:
    // Looks for pages that lag while any page holds events that a sender waits for.
    void watch_for_lag();
    static int on_lag_check(void* host);

    App& app_;
    _WebKitWebContext* web_context_;
    const std::string invoke_key_;
    const PageScripts page_scripts_;
    const CommandRoad road_;

    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<GtkWindowHandle>, std::less<>> windows_;
    int exit_code_ = 0;
    bool exiting_ = false;
    // Main thread only.
    bool watching_for_lag_ = false;
};

}  // namespace framework
