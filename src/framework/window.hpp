#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct _WebKitWebView;

namespace framework {

// What a failed window operation answers.
using WindowResult = std::expected<void, std::string>;

inline constexpr std::string_view kWindowGoneText = "the window no longer exists";

struct Rgba {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;
};

struct Size {
    double width = 0;
    double height = 0;
};

// Everything a window is built with. Sizes are logical pixels of the inner area.
struct WindowOptions {
    std::string label;
    // The first page: a local page address (see local_origin.hpp) or a remote one.
    std::string url;
    std::string title;
    Size size{800, 600};
    std::optional<Size> min_size;
    bool resizable = true;
    bool decorated = true;
    bool always_on_top = false;
    bool skip_taskbar = false;
    bool centered = false;
    std::optional<Rgba> background;
    bool visible = true;
    bool focused = true;
    // Applies when the window is first shown.
    bool maximized = false;
    // Runs in the top frame at the start of every document, after the page interface.
    std::string init_script;
};

// The error domain of a failure reported when the page's web process keeps ending.
inline constexpr std::string_view kWebProcessEndedDomain = "web-process";

// Why a navigation of the web view failed.
struct LoadFailure {
    std::string url;
    std::string error_domain;
    int error_code = 0;
    std::string message;
};

// One window with its web view. Every operation may be called from any thread:
// it is carried out on the thread that owns the windows, and the caller waits
// for it (at once when already there). An operation on a window that was
// closed answers kWindowGoneText.
class Window {
public:
    virtual ~Window() = default;

    virtual const std::string& label() const = 0;
    virtual bool exists() const = 0;
    // The address of the web view's last committed document; empty before the first.
    virtual std::string committed_url() const = 0;

    [[nodiscard]] virtual WindowResult show() = 0;
    [[nodiscard]] virtual WindowResult hide() = 0;
    [[nodiscard]] virtual WindowResult focus() = 0;
    [[nodiscard]] virtual WindowResult close() = 0;
    [[nodiscard]] virtual WindowResult maximize() = 0;
    [[nodiscard]] virtual WindowResult unmaximize() = 0;
    [[nodiscard]] virtual WindowResult minimize() = 0;
    [[nodiscard]] virtual WindowResult set_fullscreen(bool on) = 0;
    [[nodiscard]] virtual WindowResult set_decorated(bool on) = 0;
    [[nodiscard]] virtual WindowResult set_always_on_top(bool on) = 0;
    [[nodiscard]] virtual WindowResult set_size(Size size) = 0;
    [[nodiscard]] virtual WindowResult center() = 0;
    [[nodiscard]] virtual WindowResult set_title(std::string title) = 0;
    [[nodiscard]] virtual std::expected<std::string, std::string> title() const = 0;
    [[nodiscard]] virtual std::expected<bool, std::string> is_visible() const = 0;
    [[nodiscard]] virtual std::expected<bool, std::string> is_maximized() const = 0;
    [[nodiscard]] virtual std::expected<bool, std::string> is_fullscreen() const = 0;
    [[nodiscard]] virtual std::expected<bool, std::string> is_minimized() const = 0;
    [[nodiscard]] virtual std::expected<bool, std::string> is_decorated() const = 0;
    [[nodiscard]] virtual std::expected<bool, std::string> is_focused() const = 0;
    [[nodiscard]] virtual std::expected<bool, std::string> is_resizable() const = 0;
    [[nodiscard]] virtual std::expected<bool, std::string> is_closable() const = 0;
    [[nodiscard]] virtual std::expected<bool, std::string> is_enabled() const = 0;
    [[nodiscard]] virtual std::expected<bool, std::string> is_always_on_top() const = 0;
    // Maximises a restored window and restores a maximised one.
    [[nodiscard]] virtual WindowResult toggle_maximize() = 0;

    [[nodiscard]] virtual WindowResult navigate(std::string url) = 0;
    // Shows the markup as a document of the base address, or of no origin without one.
    [[nodiscard]] virtual WindowResult load_html(std::string html, std::optional<std::string> base_url) = 0;
    // Runs the work with the platform web view on the windows' thread.
    [[nodiscard]] virtual WindowResult with_webview(std::function<void(_WebKitWebView*)> work) = 0;
    // Called on the windows' thread when a navigation fails, and when the page's
    // web process keeps ending (domain kWebProcessEndedDomain, the page then is
    // not reloaded any more); answering true keeps the web view's own error
    // page away.
    [[nodiscard]] virtual WindowResult on_load_failed(std::function<bool(const LoadFailure&)> handler) = 0;
    // Called on the windows' thread whenever the window gains the focus.
    [[nodiscard]] virtual WindowResult on_focus(std::function<void()> handler) = 0;
};

}  // namespace framework
