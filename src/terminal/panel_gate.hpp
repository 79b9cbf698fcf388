#pragma once

#include "context/panel_gate.hpp"

namespace terminal {

// The terminal's commands answer, and its session table is registered, only in its build.
inline constexpr context::PanelApp kPanelApp{"app/terminal",
                                             "terminal commands are only available in the Terminal app"};

}  // namespace terminal
