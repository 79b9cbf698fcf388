#pragma once

#include <expected>
#include <functional>
#include <string>
#include <thread>

namespace base {

// The one way a thread of ours starts: answers the running thread, or the system's reason when
// it has none to give (C locale, " (os error N)"). The caller hands the failure on, logs it with
// base::log_dropped where the thread is best effort, or ends the program where nothing can go
// on without it.
[[nodiscard]] std::expected<std::thread, std::string> start_thread(std::move_only_function<void()> work);

// A thread that is never joined, started the same way.
[[nodiscard]] std::expected<void, std::string> start_detached_thread(std::move_only_function<void()> work);

}  // namespace base
