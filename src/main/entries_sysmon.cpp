#include "main/entries_sysmon.hpp"

#include "main/command_args.hpp"
#include "system_monitor/process_list.hpp"
#include "system_monitor/snapshot.hpp"

namespace shell {

void entry_sysmon_snapshot(framework::CommandCall& call) {
    CommandArgs args(call);
    auto state = args.state<sysmon::MachineState>("state");
    args.answer([&] { return sysmon::build_snapshot(*state); });
}

void entry_sysmon_processes(framework::CommandCall& call) {
    CommandArgs args(call);
    auto state = args.state<sysmon::MachineState>("state");
    args.answer([&] { return sysmon::process_list(*state); });
}

}  // namespace shell
