#pragma once

#include "framework/window.hpp"

#include <nlohmann/json.hpp>

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

using framework::WindowResult;

// One change to a window, as the window commands ask for it.
struct WindowAction {
    enum Kind {
        unfullscreen,
        unmaximize,
        set_inner_size,
        center,
        close,
        show,
        focus,
        keep_above,
        keep_normal,
        decorate,
        undecorate,
        maximize,
        minimize,
        fullscreen,
    };
    Kind kind;
    // Logical pixels, only for set_inner_size.
    double width = 0;
    double height = 0;
};

// What the window commands need of the window layer. Every call carries out
// its work on the window thread and waits for it; a failure answers the
// layer's own text (a window that has gone, one that is closing, a label
// that is taken: "a window with label `X` already exists").
class WindowOps {
public:
    virtual ~WindowOps() = default;
    [[nodiscard]] virtual WindowResult apply(std::string_view label, const WindowAction& action) = 0;
    virtual bool exists(std::string_view label) = 0;
    [[nodiscard]] virtual WindowResult open(framework::WindowOptions options) = 0;
};

using WindowSize = framework::Size;

// Sizes asked of an existing window and of a new one, in logical pixels.
WindowSize window_ctl_size(std::optional<double> width, std::optional<double> height);
WindowSize new_window_size(std::optional<double> width, std::optional<double> height);

// A window label made of the asked one's ASCII letters, digits, "-" and "_",
// at most 48 of them; "tolvi-game" when none is asked for or none is left.
std::string window_label(const std::optional<std::string>& label);

// The asked title, even an empty one; otherwise the product word.
std::string default_window_title(const std::optional<std::string>& title);

// The start-of-document script of a further panel window.
std::string panel_window_script(std::string_view panel_url, std::string_view bridge_script);

[[nodiscard]] std::expected<nlohmann::json, std::string> tolvi_window_ctl(WindowOps& windows, std::string_view label,
                                                                          std::string_view op,
                                                                          std::optional<double> width,
                                                                          std::optional<double> height);

struct OpenWindowRequest {
    std::string url;
    std::optional<double> width = std::nullopt;
    std::optional<double> height = std::nullopt;
    std::optional<std::string> label = std::nullopt;
    std::optional<std::string> title = std::nullopt;
};

[[nodiscard]] std::expected<nlohmann::json, std::string> tolvi_open_window(WindowOps& windows,
                                                                           const OpenWindowRequest& request,
                                                                           std::string_view panel_start_url,
                                                                           std::string_view bridge_script);

}  // namespace shell
