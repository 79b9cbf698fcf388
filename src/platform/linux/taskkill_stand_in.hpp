#pragma once

#include "platform/spawn.hpp"

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

namespace platform {

// Ends a process with SIGKILL through a pidfd, so the signal reaches the process that was
// looked up even when its id is handed out again meanwhile. Kernel threads would take the
// signal without ending, so they are refused. Answers no error, or the system's (generic category).
std::error_code kill_process(const std::string& root, std::uint32_t pid);

// taskkill.exe /PID <id> /F
RunResult taskkill_stand_in(const std::vector<std::string>& args);

}  // namespace platform
