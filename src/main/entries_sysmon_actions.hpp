#pragma once

#include "framework/command_call.hpp"

namespace shell {

// Dispatcher entries of the process actions, the script lists and the GPU figures.
void entry_sysmon_kill(framework::CommandCall& call);
void entry_sysmon_priority(framework::CommandCall& call);
void entry_sysmon_run(framework::CommandCall& call);
void entry_sysmon_services(framework::CommandCall& call);
void entry_sysmon_startup(framework::CommandCall& call);
void entry_sysmon_app_windows(framework::CommandCall& call);
void entry_sysmon_gpus(framework::CommandCall& call);

}  // namespace shell
