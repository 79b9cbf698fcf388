#include "system_monitor/commands.hpp"

#include "framework/command_args.hpp"
#include "platform/processes.hpp"
#include "system_monitor/gpu_cache.hpp"
#include "system_monitor/process_kill.hpp"
#include "system_monitor/process_list.hpp"
#include "system_monitor/process_priority.hpp"
#include "system_monitor/program_run.hpp"
#include "system_monitor/script_lists.hpp"
#include "system_monitor/snapshot.hpp"

#include <array>

namespace sysmon {
namespace {

using framework::CommandArgs;
using framework::CommandCall;

void entry_snapshot(CommandCall& call) {
    CommandArgs args(call);
    auto state = args.state<MachineState>("state");
    args.answer([&] { return build_snapshot(*state); });
}

void entry_processes(CommandCall& call) {
    CommandArgs args(call);
    auto state = args.state<MachineState>("state");
    args.answer([&] { return process_list(*state); });
}

void entry_kill(CommandCall& call) {
    CommandArgs args(call);
    auto state = args.state<MachineState>("state");
    const auto pid = args.u32("pid");
    const auto tree = args.opt_bool("tree");
    args.answer([&] { return sysmon_kill(*state, pid, tree); });
}

void entry_priority(CommandCall& call) {
    CommandArgs args(call);
    const auto pid = args.u32("pid");
    const auto level = args.text("level");
    args.answer([&] { return sysmon_priority(pid, level, platform::own_pid()); });
}

void entry_run(CommandCall& call) {
    CommandArgs args(call);
    const auto cmd = args.text("cmd");
    args.answer([&] { return sysmon_run(cmd); });
}

void entry_services(CommandCall& call) {
    CommandArgs(call).answer([] { return sysmon_services(); });
}

void entry_startup(CommandCall& call) {
    CommandArgs(call).answer([] { return sysmon_startup(); });
}

void entry_app_windows(CommandCall& call) {
    CommandArgs(call).answer([] { return sysmon_app_windows(); });
}

void entry_gpus(CommandCall& call) {
    CommandArgs args(call);
    auto state = args.state<MachineState>("state");
    args.answer([&] { return sysmon_gpus(*state); });
}

// Names the System Monitor's worker for the machine's figures and the actions on its
// processes: none holds up the window, none overtakes a call sent before it (a list never
// overtakes the kill sent first), and each sees the effects of the calls sent before it.
struct Worker;

// Each list read from an outside program (systemctl, the autostart folders, the window
// manager) has a worker of its own: a program that hangs holds up only its own list, never the
// sampling or an action, and nothing acts on these lists in an order that matters.
struct ServicesWorker;
struct StartupWorker;
struct AppWindowsWorker;

constexpr auto kRows = std::to_array<framework::CommandRow>({
    {"sysmon_app_windows", framework::on_worker<AppWindowsWorker>, entry_app_windows},
    {"sysmon_gpus", framework::on_worker<Worker>, entry_gpus},
    {"sysmon_kill", framework::on_worker<Worker>, entry_kill},
    {"sysmon_priority", framework::on_worker<Worker>, entry_priority},
    {"sysmon_processes", framework::on_worker<Worker>, entry_processes},
    {"sysmon_run", framework::on_worker<Worker>, entry_run},
    {"sysmon_services", framework::on_worker<ServicesWorker>, entry_services},
    {"sysmon_snapshot", framework::on_worker<Worker>, entry_snapshot},
    {"sysmon_startup", framework::on_worker<StartupWorker>, entry_startup},
});
static_assert(framework::rows_in_order(kRows));

}  // namespace

std::span<const framework::CommandRow> command_rows() {
    return kRows;
}

}  // namespace sysmon
