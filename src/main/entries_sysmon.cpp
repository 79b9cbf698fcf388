#include "main/entries_sysmon.hpp"

#include "main/command_args.hpp"
#include "main/sysmon_worker.hpp"
#include "system_monitor/process_list.hpp"
#include "system_monitor/snapshot.hpp"

namespace shell {
namespace {

void body_sysmon_snapshot(framework::CommandCall& call) {
    CommandArgs args(call);
    auto state = args.state<sysmon::MachineState>("state");
    args.answer([&] { return sysmon::build_snapshot(*state); });
}

void body_sysmon_processes(framework::CommandCall& call) {
    CommandArgs args(call);
    auto state = args.state<sysmon::MachineState>("state");
    args.answer([&] { return sysmon::process_list(*state); });
}

}  // namespace

void entry_sysmon_snapshot(framework::CommandCall& call) {
    run_in_order(call, body_sysmon_snapshot);
}

void entry_sysmon_processes(framework::CommandCall& call) {
    run_in_order(call, body_sysmon_processes);
}

}  // namespace shell
