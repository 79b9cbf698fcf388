#pragma once

#include "framework/reload_budget.hpp"
#include "framework/window.hpp"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct _GtkWindow;

namespace framework {

class GtkHost;

// A GTK window holding one web view with its own content manager: the page
// interface script first, then the window's own script, and the command bridge in
// the program's own script world.
class GtkWindowHandle final : public Window, public std::enable_shared_from_this<GtkWindowHandle> {
public:
    // Builds the window on the main thread.
    static std::shared_ptr<GtkWindowHandle> build(GtkHost& host, const WindowOptions& options);

    GtkWindowHandle(GtkHost& host, std::string label) : host_(host), label_(std::move(label)) {}

    const std::string& label() const override { return label_; }
    bool exists() const override { return !destroyed_.load(); }
    std::string committed_url() const override;

    [[nodiscard]] WindowResult show() override;
    [[nodiscard]] WindowResult hide() override;
    [[nodiscard]] WindowResult focus() override;
    [[nodiscard]] WindowResult close() override;
    [[nodiscard]] WindowResult maximize() override;
    [[nodiscard]] WindowResult unmaximize() override;
    [[nodiscard]] WindowResult minimize() override;
    [[nodiscard]] WindowResult set_fullscreen(bool on) override;
    [[nodiscard]] WindowResult set_decorated(bool on) override;
    [[nodiscard]] WindowResult set_always_on_top(bool on) override;
    [[nodiscard]] WindowResult set_size(Size size) override;
    [[nodiscard]] WindowResult center() override;
    [[nodiscard]] WindowResult set_title(std::string title) override;
    [[nodiscard]] std::expected<std::string, std::string> title() const override;
    [[nodiscard]] std::expected<bool, std::string> is_visible() const override;
    [[nodiscard]] std::expected<bool, std::string> is_maximized() const override;
    [[nodiscard]] std::expected<bool, std::string> is_fullscreen() const override;
    [[nodiscard]] std::expected<bool, std::string> is_minimized() const override;
    [[nodiscard]] std::expected<bool, std::string> is_decorated() const override;
    [[nodiscard]] std::expected<bool, std::string> is_focused() const override;
    [[nodiscard]] std::expected<bool, std::string> is_resizable() const override;
    [[nodiscard]] std::expected<bool, std::string> is_closable() const override;
    [[nodiscard]] std::expected<bool, std::string> is_enabled() const override;
    [[nodiscard]] std::expected<bool, std::string> is_always_on_top() const override;
    WindowResult toggle_maximize() override;

    [[nodiscard]] WindowResult navigate(std::string url) override;
    [[nodiscard]] WindowResult load_html(std::string html, std::optional<std::string> base_url) override;
    [[nodiscard]] WindowResult with_webview(std::function<void(_WebKitWebView*)> work) override;
    [[nodiscard]] WindowResult on_load_failed(std::function<bool(const LoadFailure&)> handler) override;
    [[nodiscard]] WindowResult on_focus(std::function<void()> handler) override;

    // Main-thread hooks of the widgets.
    void committed(std::string url);
    void uri_changed(std::string url);
    bool load_failed(const LoadFailure& failure);
    // The page's web process died: reload the page, or past the budget tell the failure handlers.
    void web_process_ended(int reason);
    void focused();
    void destroyed();
    void message(void* value, void* reply);
    // Runs the script in the page; `done` runs on this thread once the page has run it, or
    // at once when the window has gone. The page's answer is not read.
    void evaluate(const std::string& script, std::move_only_function<void()> done = {});
    // Destroys the window at once, without a delete event that the loop would deliver later.
    void destroy_now();

private:
    template <class Work>
    [[nodiscard]] WindowResult act(Work&& work);
    template <class T, class Read>
    [[nodiscard]] std::expected<T, std::string> read(Read&& read) const;

    GtkHost& host_;
    const std::string label_;
    _GtkWindow* window_ = nullptr;
    _WebKitWebView* view_ = nullptr;
    std::atomic<bool> destroyed_{false};

    // The window manager confirms a resize later, so centring right after one uses the size asked for.
    std::optional<Size> requested_size_;

    mutable std::mutex url_mutex_;
    std::string committed_url_;

    // Three reloads within half a minute.
    ReloadBudget reload_budget_{3, std::chrono::seconds(30)};

    std::vector<std::function<bool(const LoadFailure&)>> load_failed_handlers_;
    std::vector<std::function<void()>> focus_handlers_;
};

}  // namespace framework
