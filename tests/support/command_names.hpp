#pragma once

#include <array>
#include <string_view>

namespace test_support {

// A command name as the pages and the permissions know it, with where it runs: "window" (the
// window's thread), "pool" (the task pool), or "worker of <name>", the serial worker named by
// the first name of the table that runs on it.
struct PinnedCommand {
    std::string_view name;
    std::string_view runs;
};

// Every name the program serves, in byte order. A name new to the program is added here and
// nowhere else in the tests: the dispatcher's and the permissions' tests both read it.
inline constexpr auto kServedCommands = std::to_array<PinnedCommand>({
    {"fm_copy", "worker of fm_copy"},
    {"fm_list", "worker of fm_copy"},
    {"fm_mkdir", "worker of fm_copy"},
    {"fm_move", "worker of fm_copy"},
    {"fm_new_file", "worker of fm_copy"},
    {"fm_open", "worker of fm_copy"},
    {"fm_preview", "worker of fm_copy"},
    {"fm_props", "worker of fm_copy"},
    {"fm_rename", "worker of fm_copy"},
    {"fm_roots", "worker of fm_copy"},
    {"fm_search", "worker of fm_copy"},
    {"fm_trash", "worker of fm_copy"},
    {"pty_kill", "worker of pty_kill"},
    {"pty_resize", "worker of pty_kill"},
    {"pty_shells", "worker of pty_kill"},
    {"pty_spawn", "worker of pty_kill"},
    {"pty_write", "worker of pty_kill"},
    {"sysmon_app_windows", "worker of sysmon_app_windows"},
    {"sysmon_gpus", "worker of sysmon_gpus"},
    {"sysmon_kill", "worker of sysmon_gpus"},
    {"sysmon_priority", "worker of sysmon_gpus"},
    {"sysmon_processes", "worker of sysmon_gpus"},
    {"sysmon_run", "worker of sysmon_gpus"},
    {"sysmon_services", "worker of sysmon_services"},
    {"sysmon_snapshot", "worker of sysmon_gpus"},
    {"sysmon_startup", "worker of sysmon_startup"},
    {"tolvi_app_ready", "window"},
    {"tolvi_gate_open", "window"},
    {"tolvi_gate_show", "window"},
    {"tolvi_open_app_window", "window"},
    {"tolvi_open_window", "pool"},
    {"tolvi_quarn_begin", "worker of tolvi_quarn_begin"},
    {"tolvi_quarn_cancel", "worker of tolvi_quarn_begin"},
    {"tolvi_quarn_chunk", "worker of tolvi_quarn_begin"},
    {"tolvi_quarn_install", "worker of tolvi_quarn_begin"},
    {"tolvi_quarn_installed", "pool"},
    {"tolvi_quarn_launch", "pool"},
    {"tolvi_rd_info", "worker of tolvi_rd_info"},
    {"tolvi_rd_new_password", "worker of tolvi_rd_info"},
    {"tolvi_rd_set_password", "worker of tolvi_rd_info"},
    {"tolvi_rd_start", "worker of tolvi_rd_info"},
    {"tolvi_signin_forget", "pool"},
    {"tolvi_signin_forget_here", "pool"},
    {"tolvi_signin_mint", "pool"},
    {"tolvi_signin_share", "pool"},
    {"tolvi_signin_state", "pool"},
    {"tolvi_update_begin", "worker of tolvi_update_begin"},
    {"tolvi_update_chunk", "worker of tolvi_update_begin"},
    {"tolvi_update_install", "worker of tolvi_update_begin"},
    {"tolvi_window_ctl", "pool"},
    {"tts_available", "worker of tts_available"},
    {"tts_speak", "worker of tts_available"},
    {"tts_stop", "worker of tts_available"},
});

}  // namespace test_support
