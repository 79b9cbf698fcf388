#pragma once

#include <array>
#include <span>
#include <string_view>

namespace context {

// The default permission set of one core plugin of the window framework: the
// commands its members allow, in set order.
struct PluginDefaultSet {
    std::string_view plugin;
    std::span<const std::string_view> commands;
};

namespace plugin_commands {

inline constexpr auto kPath = std::to_array<std::string_view>({
    "resolve_directory",
    "resolve",
    "normalize",
    "join",
    "dirname",
    "extname",
    "basename",
    "is_absolute",
});

inline constexpr auto kEvent = std::to_array<std::string_view>({"listen", "unlisten", "emit", "emit_to"});

inline constexpr auto kWindow = std::to_array<std::string_view>({
    "get_all_windows",    "scale_factor",
    "inner_position",     "outer_position",
    "inner_size",         "outer_size",
    "is_fullscreen",      "is_minimized",
    "is_maximized",       "is_focused",
    "is_decorated",       "is_resizable",
    "is_maximizable",     "is_minimizable",
    "is_closable",        "is_visible",
    "is_enabled",         "title",
    "current_monitor",    "primary_monitor",
    "monitor_from_point", "available_monitors",
    "cursor_position",    "theme",
    "is_always_on_top",   "activity_name",
    "scene_identifier",   "internal_toggle_maximize",
});

inline constexpr auto kWebview = std::to_array<std::string_view>({
    "get_all_webviews",
    "webview_position",
    "webview_size",
    "internal_toggle_devtools",
});

// "toolkit_version" answers the version of our window framework.
inline constexpr auto kApp = std::to_array<std::string_view>({
    "version",
    "name",
    "toolkit_version",
    "identifier",
    "bundle_type",
    "register_listener",
    "remove_listener",
    "supports_multiple_windows",
});

inline constexpr auto kImage = std::to_array<std::string_view>({"new", "from_bytes", "from_path", "rgba", "size"});

inline constexpr auto kResources = std::to_array<std::string_view>({"close"});

inline constexpr auto kMenu = std::to_array<std::string_view>({
    "new",
    "append",
    "prepend",
    "insert",
    "remove",
    "remove_at",
    "items",
    "get",
    "popup",
    "create_default",
    "set_as_app_menu",
    "set_as_window_menu",
    "text",
    "set_text",
    "is_enabled",
    "set_enabled",
    "set_accelerator",
    "set_as_windows_menu_for_nsapp",
    "set_as_help_menu_for_nsapp",
    "is_checked",
    "set_checked",
    "set_icon",
});

inline constexpr auto kTray = std::to_array<std::string_view>({
    "new",
    "get_by_id",
    "remove_by_id",
    "set_icon",
    "set_menu",
    "set_tooltip",
    "set_title",
    "set_visible",
    "set_temp_dir_path",
    "set_icon_as_template",
    "set_icon_with_as_template",
    "set_show_menu_on_left_click",
});

}  // namespace plugin_commands

// In the order in which the "core" manifest's default set names them.
inline constexpr auto kPluginDefaultSets = std::to_array<PluginDefaultSet>({
    {"path", plugin_commands::kPath},
    {"event", plugin_commands::kEvent},
    {"window", plugin_commands::kWindow},
    {"webview", plugin_commands::kWebview},
    {"app", plugin_commands::kApp},
    {"image", plugin_commands::kImage},
    {"resources", plugin_commands::kResources},
    {"menu", plugin_commands::kMenu},
    {"tray", plugin_commands::kTray},
});

}  // namespace context
