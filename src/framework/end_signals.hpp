#pragma once

#include <functional>

namespace framework {

// From this call on, SIGTERM, SIGINT and SIGHUP (the starting terminal closed) are taken on a
// thread of their own, so they end the program also while start-up waits (on the session bus's
// greeting, inside the toolkit's set-up). Call it before anything that can wait. Until the event
// loop takes them over, `before_loop` runs on that thread and the process ends with code 0.
void take_end_signals(std::function<void()> before_loop);

// From now on each of them runs `ending` on the event loop's thread instead.
void hand_end_signals_to_loop(std::move_only_function<void()> ending);

}  // namespace framework
