#pragma once

#include "platform/spawn.hpp"

#include <cstdint>
#include <vector>

namespace platform {

// The ids of the processes that own a top-level window on the X display named by DISPLAY:
// the window manager's client list, or without a window manager the mapped top-level windows.
// Each id once, in the order of its first window; nothing without an X display.
std::vector<std::uint32_t> windowed_process_ids();

// What the windowed-processes script prints.
RunResult run_app_windows_script();

}  // namespace platform
