#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace context {

// One served command: its exact name and whether its body runs as a task.
struct CommandName {
    std::string_view name;
    bool async;
};

// Every command the dispatcher serves, in byte order of the name. The permission
// tables are derived from this list, so a command can never be served without
// its permissions, nor the reverse.
inline constexpr std::array<CommandName, 53> kDispatchedCommands{{
    {"fm_copy", false},
    {"fm_list", false},
    {"fm_mkdir", false},
    {"fm_move", false},
    {"fm_new_file", false},
    {"fm_open", false},
    {"fm_preview", false},
    {"fm_props", false},
    {"fm_rename", false},
    {"fm_roots", false},
    {"fm_search", false},
    {"fm_trash", false},
    {"pty_kill", false},
    {"pty_resize", false},
    {"pty_shells", false},
    {"pty_spawn", false},
    {"pty_write", false},
    {"sysmon_app_windows", false},
    {"sysmon_gpus", false},
    {"sysmon_kill", false},
    {"sysmon_priority", false},
    {"sysmon_processes", false},
    {"sysmon_run", false},
    {"sysmon_services", false},
    {"sysmon_snapshot", false},
    {"sysmon_startup", false},
    {"tolvi_app_ready", false},
    {"tolvi_gate_open", false},
    {"tolvi_gate_show", false},
    {"tolvi_open_app_window", false},
    {"tolvi_open_window", true},
    {"tolvi_quarn_begin", false},
    {"tolvi_quarn_cancel", false},
    {"tolvi_quarn_chunk", false},
    {"tolvi_quarn_install", true},
    {"tolvi_quarn_installed", true},
    {"tolvi_quarn_launch", false},
    {"tolvi_rd_info", true},
    {"tolvi_rd_new_password", true},
    {"tolvi_rd_set_password", true},
    {"tolvi_rd_start", true},
    {"tolvi_signin_forget", true},
    {"tolvi_signin_forget_here", true},
    {"tolvi_signin_mint", true},
    {"tolvi_signin_share", true},
    {"tolvi_signin_state", false},
    {"tolvi_update_begin", false},
    {"tolvi_update_chunk", false},
    {"tolvi_update_install", false},
    {"tolvi_window_ctl", true},
    {"tts_available", false},
    {"tts_speak", false},
    {"tts_stop", false},
}};

// Names that carry permissions and access rules but that no handler serves; a
// call that passes the access check is answered as an unknown command.
inline constexpr std::array<std::string_view, 3> kPermissionOnlyCommands{
    "fenlo_devtools",
    "fenlo_private_window",
    "fenlo_set_options",
};

inline constexpr std::size_t kOwnCommandCount = kDispatchedCommands.size() + kPermissionOnlyCommands.size();

static_assert(std::ranges::adjacent_find(kDispatchedCommands, std::ranges::greater_equal{}, &CommandName::name) ==
                  kDispatchedCommands.end(),
              "served command names must be sorted and unique");
static_assert(std::ranges::adjacent_find(kPermissionOnlyCommands, std::ranges::greater_equal{}) ==
                  kPermissionOnlyCommands.end(),
              "permission-only names must be sorted and unique");
static_assert(std::ranges::none_of(kPermissionOnlyCommands,
                                   [](std::string_view name) {
                                       return std::ranges::binary_search(kDispatchedCommands, name, {},
                                                                         &CommandName::name);
                                   }),
              "a permission-only name must not be served");
static_assert(std::ranges::count_if(kDispatchedCommands, &CommandName::async) == 12);
static_assert(kOwnCommandCount == 56);

// The served entry of an exact name, or null.
constexpr const CommandName* find_dispatched_command(std::string_view name) {
    const auto* it = std::ranges::lower_bound(kDispatchedCommands, name, {}, &CommandName::name);
    return it != kDispatchedCommands.end() && it->name == name ? it : nullptr;
}

}  // namespace context
