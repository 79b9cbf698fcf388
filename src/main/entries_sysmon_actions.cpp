#include "main/entries_sysmon_actions.hpp"

#include "main/command_args.hpp"
#include "main/sysmon_worker.hpp"
#include "platform/processes.hpp"
#include "system_monitor/gpu_cache.hpp"
#include "system_monitor/process_kill.hpp"
#include "system_monitor/process_priority.hpp"
#include "system_monitor/program_run.hpp"
#include "system_monitor/script_lists.hpp"

namespace shell {
namespace {

void body_sysmon_kill(framework::CommandCall& call) {
    CommandArgs args(call);
    auto state = args.state<sysmon::MachineState>("state");
    const auto pid = args.u32("pid");
    const auto tree = args.opt_bool("tree");
    args.answer([&] { return sysmon::sysmon_kill(*state, pid, tree); });
}

void body_sysmon_priority(framework::CommandCall& call) {
    CommandArgs args(call);
    const auto pid = args.u32("pid");
    const auto level = args.text("level");
    args.answer([&] { return sysmon::sysmon_priority(pid, level, platform::own_pid()); });
}

void body_sysmon_run(framework::CommandCall& call) {
    CommandArgs args(call);
    const auto cmd = args.text("cmd");
    args.answer([&] { return sysmon::sysmon_run(cmd); });
}

void body_sysmon_services(framework::CommandCall& call) {
    CommandArgs(call).answer(sysmon::sysmon_services);
}

void body_sysmon_startup(framework::CommandCall& call) {
    CommandArgs(call).answer(sysmon::sysmon_startup);
}

void body_sysmon_app_windows(framework::CommandCall& call) {
    CommandArgs(call).answer(sysmon::sysmon_app_windows);
}

void body_sysmon_gpus(framework::CommandCall& call) {
    CommandArgs args(call);
    auto state = args.state<sysmon::MachineState>("state");
    args.answer([&] { return sysmon::sysmon_gpus(*state); });
}

}  // namespace

void entry_sysmon_kill(framework::CommandCall& call) {
    run_in_order(call, body_sysmon_kill);
}

void entry_sysmon_priority(framework::CommandCall& call) {
    run_in_order(call, body_sysmon_priority);
}

void entry_sysmon_run(framework::CommandCall& call) {
    run_in_order(call, body_sysmon_run);
}

void entry_sysmon_services(framework::CommandCall& call) {
    run_in_order(call, body_sysmon_services);
}

void entry_sysmon_startup(framework::CommandCall& call) {
    run_in_order(call, body_sysmon_startup);
}

void entry_sysmon_app_windows(framework::CommandCall& call) {
    run_in_order(call, body_sysmon_app_windows);
}

void entry_sysmon_gpus(framework::CommandCall& call) {
    run_in_order(call, body_sysmon_gpus);
}

}  // namespace shell
