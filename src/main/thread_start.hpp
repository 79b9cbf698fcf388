#pragma once

#include <functional>

namespace shell {

// Starts the work on a plain thread that is never joined. A thread that
// cannot start ends the program with "failed to spawn thread", code 101.
void start_thread(std::move_only_function<void()> work);

}  // namespace shell
