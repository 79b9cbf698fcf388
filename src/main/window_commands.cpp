#include "main/window_commands.hpp"

#include "base/expected.hpp"
#include "main/panel_address.hpp"
#include "main/script_quote.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace shell {
namespace {

constexpr double kMaxWidth = 7680;
constexpr double kMaxHeight = 4320;
constexpr std::size_t kMaxLabelLength = 48;
constexpr std::string_view kDefaultLabel = "tolvi-game";

double clamp_size(std::optional<double> asked, double fallback, double least, double most) {
    return std::min(most, std::max(least, asked.value_or(fallback)));
}

bool is_label_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

std::expected<nlohmann::json, std::string> answer(const WindowResult& result) {
    if (!result) {
        return base::error_of(result);
    }
    return nullptr;
}

// The operations that are one window action each.
constexpr std::array<std::pair<std::string_view, WindowAction::Kind>, 8> kSingleActions{{
    {"close", WindowAction::close},
    {"ontop", WindowAction::keep_above},
    {"notontop", WindowAction::keep_normal},
    {"framed", WindowAction::decorate},
    {"frameless", WindowAction::undecorate},
    {"maximize", WindowAction::maximize},
    {"minimize", WindowAction::minimize},
    {"fullscreen", WindowAction::fullscreen},
}};

}  // namespace

WindowSize window_ctl_size(std::optional<double> width, std::optional<double> height) {
    return {clamp_size(width, 1280, 320, kMaxWidth), clamp_size(height, 800, 240, kMaxHeight)};
}

WindowSize new_window_size(std::optional<double> width, std::optional<double> height) {
    return {clamp_size(width, 1280, 480, kMaxWidth), clamp_size(height, 800, 360, kMaxHeight)};
}

std::string window_label(const std::optional<std::string>& label) {
    std::string kept;
    for (char c : label.value_or(std::string(kDefaultLabel))) {
        if (kept.size() == kMaxLabelLength) {
            break;
        }
        if (is_label_character(c)) {
            kept += c;
        }
    }
    return kept.empty() ? std::string(kDefaultLabel) : kept;
}

std::string default_window_title(const std::optional<std::string>& title) {
    return title.value_or("تولوی");
}

std::string panel_window_script(std::string_view panel_url, std::string_view bridge_script) {
    std::string script = "window.__TL_PANEL_URL=" + quote_script_string(panel_url) + ";\n";
    script += bridge_script;
    return script;
}

std::expected<nlohmann::json, std::string> tolvi_window_ctl(WindowOps& windows, std::string_view label,
                                                            std::string_view op, std::optional<double> width,
                                                            std::optional<double> height) {
    if (op == "size") {
        const WindowSize size = window_ctl_size(width, height);
        // A maximised or fullscreen window would ignore the new size.
        base::log_dropped("tolvi_window_ctl: unfullscreen", windows.apply(label, {WindowAction::unfullscreen}));
        base::log_dropped("tolvi_window_ctl: unmaximize", windows.apply(label, {WindowAction::unmaximize}));
        const WindowResult resized = windows.apply(label, {WindowAction::set_inner_size, size.width, size.height});
        if (resized) {
            base::log_dropped("tolvi_window_ctl: center", windows.apply(label, {WindowAction::center}));
        }
        return answer(resized);
    }
    if (op == "front") {
        base::log_dropped("tolvi_window_ctl: show", windows.apply(label, {WindowAction::show}));
        return answer(windows.apply(label, {WindowAction::focus}));
    }
    for (const auto& [name, kind] : kSingleActions) {
        if (op == name) {
            return answer(windows.apply(label, {kind}));
        }
    }
    return std::unexpected(std::string("tolvi_window_ctl: unknown op"));
}

std::expected<nlohmann::json, std::string> tolvi_open_window(WindowOps& windows, const OpenWindowRequest& request,
                                                             std::string_view panel_start_url,
                                                             std::string_view bridge_script) {
    const auto address = panel_host_address(request.url, panel_start_url,
                                            {"tolvi_open_window: no panel address", "tolvi_open_window: bad address",
                                             "tolvi_open_window: foreign host refused"});
    if (!address) {
        return base::error_of(address);
    }
    const std::string label = window_label(request.label);
    if (windows.exists(label)) {
        base::log_dropped("tolvi_open_window: show", windows.apply(label, {WindowAction::show}));
        base::log_dropped("tolvi_open_window: focus", windows.apply(label, {WindowAction::focus}));
        return nullptr;
    }
    const WindowSize size = new_window_size(request.width, request.height);
    // The built-in address parsed above, in its parsed form.
    const std::string panel_url = base::parse_url(panel_start_url)->href();
    framework::WindowOptions options;
    options.label = label;
    options.url = address->href();
    options.title = default_window_title(request.title);
    options.size = {size.width, size.height};
    options.focused = true;
    options.init_script = panel_window_script(panel_url, bridge_script);
    const WindowResult opened = windows.open(std::move(options));
    if (!opened) {
        return base::error_of(opened);
    }
    base::log_dropped("tolvi_open_window: focus", windows.apply(label, {WindowAction::focus}));
    return nullptr;
}

}  // namespace shell
