#pragma once

#include "framework/command_call.hpp"

namespace shell {

// Dispatcher entries of the gate commands (tolvi_gate_open and tolvi_gate_show
// behave alike) and of the readiness command.
void entry_tolvi_gate(framework::CommandCall& call);
void entry_tolvi_app_ready(framework::CommandCall& call);

}  // namespace shell
