#pragma once

#include "context/panel_gate.hpp"

namespace sysmon {

// The System Monitor's commands answer, and its machine state is registered, only in its build.
inline constexpr context::PanelApp kPanelApp{"app/system-monitor",
                                             "system monitor commands are only available in the System Monitor app"};

}  // namespace sysmon
