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

inline constexpr std::array<std::string_view, 8> kPath{
    "resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename", "is_absolute",
};

inline constexpr std::array<std::string_view, 4> kEvent{"listen", "unlisten", "emit", "emit_to"};

inline constexpr std::array<std::string_view, 28> kWindow{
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
};

inline constexpr std::array<std::string_view, 4> kWebview{
    "get_all_webviews",
    "webview_position",
    "webview_size",
    "internal_toggle_devtools",
};

// "toolkit_version" answers the version of our window framework.
inline constexpr std::array<std::string_view, 8> kApp{
    "version",         "name",
    "toolkit_version", "identifier",
    "bundle_type",     "register_listener",
    "remove_listener", "supports_multiple_windows",
};

inline constexpr std::array<std::string_view, 5> kImage{"new", "from_bytes", "from_path", "rgba", "size"};

inline constexpr std::array<std::string_view, 1> kResources{"close"};

inline constexpr std::array<std::string_view, 22> kMenu{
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
};

inline constexpr std::array<std::string_view, 12> kTray{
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
};

}  // namespace plugin_commands

// In the order in which the "core" manifest's default set names them.
inline constexpr std::array<PluginDefaultSet, 9> kPluginDefaultSets{{
    {"path", plugin_commands::kPath},
    {"event", plugin_commands::kEvent},
    {"window", plugin_commands::kWindow},
    {"webview", plugin_commands::kWebview},
    {"app", plugin_commands::kApp},
    {"image", plugin_commands::kImage},
    {"resources", plugin_commands::kResources},
    {"menu", plugin_commands::kMenu},
    {"tray", plugin_commands::kTray},
}};

}  // namespace context
