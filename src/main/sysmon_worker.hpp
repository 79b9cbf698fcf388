#pragma once

#include "framework/command_call.hpp"

#include <functional>

namespace shell {

// Runs a System Monitor command on the subsystem's one worker thread, after every call that
// the page sent before it: the commands read /proc for every process or run other programs,
// so they stay off the window's thread, and a list never overtakes the kill before it.
void run_in_order(framework::CommandCall& call, void (*entry)(framework::CommandCall&));

}  // namespace shell
