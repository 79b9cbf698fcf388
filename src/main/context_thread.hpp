#pragma once

#include <functional>
#include <string>

namespace shell {

inline constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

// Runs the work on a thread with an 8 MiB stack and waits for it. A thread
// that cannot be created, or work that fails or throws, ends the program with
// code 101 and one line on stderr.
void run_on_context_thread(const std::function<bool()>& work);

}  // namespace shell
