#pragma once

#include "framework/command_row.hpp"

namespace sysmon {

// Runs a System Monitor command on the subsystem's one worker thread, after every call that
// the page sent before it: the commands read /proc for every process or run other programs,
// so they stay off the window's thread, and a list never overtakes the kill sent before it.
void run_in_order(framework::CommandCall& call, framework::CommandEntry entry);

template <framework::CommandEntry Entry>
void in_order(framework::CommandCall& call) {
    run_in_order(call, Entry);
}

}  // namespace sysmon
