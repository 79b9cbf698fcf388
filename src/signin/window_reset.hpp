#pragma once

#include "framework/window.hpp"
#include "signin/signout_watch.hpp"

#include <memory>
#include <string>

namespace signin {

// A real window of the framework. Work is posted to the windows' thread and never
// waited for, so the watcher thread cannot hang on a loop that has ended.
class FrameworkWindow final : public ResettableWindow {
public:
    explicit FrameworkWindow(std::shared_ptr<framework::Window> window) : window_(std::move(window)) {}

    bool exists() const override { return window_->exists(); }
    bool clear_data_and_load(std::optional<std::string> url) override;

private:
    std::shared_ptr<framework::Window> window_;
};

// When shared sign-in is on: the main window's focus hook and the watcher thread,
// each checking every 1.5 s (the thread) or on focus (the hook) for a sign-out
// made elsewhere and resetting the window to the panel address.
void watch_signout(const std::shared_ptr<framework::Window>& main, std::string panel_url);

}  // namespace signin
