#include "main/command_dispatcher.hpp"

#include "context/command_names.hpp"
#include "framework/app.hpp"
#include "main/entries_shell.hpp"
#include "main/entries_shell_commands.hpp"
#include "main/entries_signin.hpp"
#include "main/entries_sysmon.hpp"
#include "main/entries_sysmon_actions.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace shell {
namespace {

struct Route {
    std::string_view name;
    // Null while the command's subsystem is not part of this build.
    CommandEntry entry;
};

// One row per served command, in the order of the command name list. A
// subsystem serves a command by naming its entry in the command's row; it
// declares its entries in src/main/entries_<subsystem>.hpp, included above.
constexpr std::array<Route, context::kDispatchedCommands.size()> kRoutes{{
    {"fm_copy", nullptr},
    {"fm_list", nullptr},
    {"fm_mkdir", nullptr},
    {"fm_move", nullptr},
    {"fm_new_file", nullptr},
    {"fm_open", nullptr},
    {"fm_preview", nullptr},
    {"fm_props", nullptr},
    {"fm_rename", nullptr},
    {"fm_roots", nullptr},
    {"fm_search", nullptr},
    {"fm_trash", nullptr},
    {"pty_kill", nullptr},
    {"pty_resize", nullptr},
    {"pty_shells", nullptr},
    {"pty_spawn", nullptr},
    {"pty_write", nullptr},
    {"sysmon_app_windows", entry_sysmon_app_windows},
    {"sysmon_gpus", entry_sysmon_gpus},
    {"sysmon_kill", entry_sysmon_kill},
    {"sysmon_priority", entry_sysmon_priority},
    {"sysmon_processes", entry_sysmon_processes},
    {"sysmon_run", entry_sysmon_run},
    {"sysmon_services", entry_sysmon_services},
    {"sysmon_snapshot", entry_sysmon_snapshot},
    {"sysmon_startup", entry_sysmon_startup},
    {"tolvi_app_ready", entry_tolvi_app_ready},
    {"tolvi_gate_open", entry_tolvi_gate},
    {"tolvi_gate_show", entry_tolvi_gate},
    {"tolvi_open_app_window", entry_tolvi_open_app_window},
    {"tolvi_open_window", entry_tolvi_open_window},
    {"tolvi_quarn_begin", nullptr},
    {"tolvi_quarn_cancel", nullptr},
    {"tolvi_quarn_chunk", nullptr},
    {"tolvi_quarn_install", nullptr},
    {"tolvi_quarn_installed", nullptr},
    {"tolvi_quarn_launch", nullptr},
    {"tolvi_rd_info", nullptr},
    {"tolvi_rd_new_password", nullptr},
    {"tolvi_rd_set_password", nullptr},
    {"tolvi_rd_start", nullptr},
    {"tolvi_signin_forget", entry_tolvi_signin_forget},
    {"tolvi_signin_forget_here", entry_tolvi_signin_forget_here},
    {"tolvi_signin_mint", entry_tolvi_signin_mint},
    {"tolvi_signin_share", entry_tolvi_signin_share},
    {"tolvi_signin_state", entry_tolvi_signin_state},
    {"tolvi_update_begin", nullptr},
    {"tolvi_update_chunk", nullptr},
    {"tolvi_update_install", nullptr},
    {"tolvi_window_ctl", entry_tolvi_window_ctl},
    {"tts_available", entry_tts_available},
    {"tts_speak", entry_tts_speak},
    {"tts_stop", entry_tts_stop},
}};

static_assert(std::ranges::equal(kRoutes, context::kDispatchedCommands, {}, &Route::name, &context::CommandName::name),
              "the routes must list the served command names in their order");

}  // namespace

bool command_dispatcher(framework::CommandCall& call) {
    const context::CommandName* command = context::find_dispatched_command(call.name);
    if (command == nullptr) {
        return false;
    }
    const CommandEntry entry = kRoutes[static_cast<std::size_t>(command - context::kDispatchedCommands.data())].entry;
    if (entry == nullptr) {
        return false;
    }
    run_command(entry, command->async, std::move(call));
    return true;
}

void run_command(CommandEntry entry, bool async, framework::CommandCall call) {
    const auto run = [entry](framework::CommandCall& owned) {
        // An entry may hand the call on, so the name for a failure line is copied first.
        const std::string name = owned.name;
        framework::answer_guarded(name, owned.resolver, [&] { entry(owned); });
    };
    if (!async) {
        run(call);
        return;
    }
    framework::App& app = *call.app;
    app.tasks().spawn([run, owned = std::move(call)]() mutable { run(owned); });
}

}  // namespace shell
