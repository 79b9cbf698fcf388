#pragma once

#include <cstdint>

namespace platform {

// True when the id names a thread of the running program (its process id included): on Linux
// every thread id is also accepted where a process id is.
bool is_own_thread(std::uint32_t id);

}  // namespace platform
