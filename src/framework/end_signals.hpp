#pragma once

#include <functional>

namespace framework {

// From this call on, SIGTERM and SIGINT are taken on a thread of their own, so they end the
// program also while start-up waits (inside the toolkit's set-up, say). Until the event loop
// takes them over, `before_loop` runs on that thread and the process ends with code 0.
void take_end_signals(std::function<void()> before_loop);

// From now on a signal runs `ending` on the event loop's thread instead.
void hand_end_signals_to_loop(std::move_only_function<void()> ending);

}  // namespace framework
