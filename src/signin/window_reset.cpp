#include "signin/window_reset.hpp"

#include "base/expected.hpp"
#include "framework/main_thread.hpp"
#include "framework/website_data.hpp"
#include "shared_signin/signin_dir.hpp"
#include "signin/shared_switch.hpp"

#include <chrono>
#include <thread>

namespace signin {

namespace {

constexpr std::chrono::milliseconds kWatchInterval{1500};

}  // namespace

bool FrameworkWindow::clear_data_and_load(std::optional<std::string> url) {
    // Posted, never waited for: after the event loop has ended it simply never runs.
    // The load waits for the clearing, so the page never starts on the old data.
    framework::post_to_main([window = window_, url = std::move(url)]() mutable {
        base::log_dropped("[tolvi-signin] sign-out: clearing the window",
                          window->with_webview([window, url = std::move(url)](_WebKitWebView* view) mutable {
                              framework::clear_website_data(view, [window, url = std::move(url)]() mutable {
                                  if (url) {
                                      base::log_dropped("[tolvi-signin] sign-out: loading the panel",
                                                        window->navigate(std::move(*url)));
                                  }
                              });
                          }));
    });
    return window_->exists();
}

void watch_signout(const std::shared_ptr<framework::Window>& main, std::string panel_url) {
    if (!shared_signin_enabled()) {
        return;
    }
    auto focus_window = std::make_shared<FrameworkWindow>(main);
    base::log_dropped("[tolvi-signin] watching the focus", main->on_focus([focus_window, panel_url] {
        // Whether the watch goes on is for the watcher thread to decide.
        sync_signout(*focus_window, panel_url, shared_signin::signin_dir());
    }));
    std::thread([window = FrameworkWindow(main), panel_url = std::move(panel_url)]() mutable {
        do {
            std::this_thread::sleep_for(kWatchInterval);
        } while (sync_signout(window, panel_url, shared_signin::signin_dir()));
    }).detach();
}

}  // namespace signin
