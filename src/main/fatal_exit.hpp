#pragma once

#include <string_view>

namespace shell {

// Writes the message as one line on stderr and ends the process with code 101
// at once: detached threads may still run, so no static destructor runs.
[[noreturn]] void fatal_exit(std::string_view message);

}  // namespace shell
