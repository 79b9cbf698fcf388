#pragma once

#include "framework/command_call.hpp"

namespace shell {

// Dispatcher entries of the machine figure and process list commands.
void entry_sysmon_snapshot(framework::CommandCall& call);
void entry_sysmon_processes(framework::CommandCall& call);

}  // namespace shell
