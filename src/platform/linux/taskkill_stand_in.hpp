#pragma once

#include "platform/spawn.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace platform {

// Ends a process with SIGKILL through a pidfd, so the signal reaches the process that was
// looked up even when its id is handed out again meanwhile. The pidfd is opened first, then
// the start time is confirmed (when one is expected), then the signal goes through it: a
// process other than the expected one answers "no such process". Kernel threads would take
// the signal without ending, so they are refused. Answers no error, or the system's (generic
// category).
std::error_code kill_process(const std::string& root, std::uint32_t pid, std::optional<std::uint64_t> start_ticks = {});

// taskkill.exe /PID <id> /F
RunResult taskkill_stand_in(const std::vector<std::string>& args);

}  // namespace platform
