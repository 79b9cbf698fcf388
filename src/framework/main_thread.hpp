#pragma once

#include <functional>
#include <future>
#include <type_traits>
#include <utility>

namespace framework {

// Marks the calling thread as the one that owns every window. Called once,
// before the event loop runs.
void claim_main_thread();
bool on_main_thread();

// Queues the work for the event loop; from the main thread too, so it runs
// after the current handler returns.
void post_to_main(std::move_only_function<void()> work);

// Runs the work on the main thread and answers its result: at once when
// already there, else the caller waits. Never call it while holding a lock
// that main-thread work may want.
template <class Work>
auto run_on_main_sync(Work&& work) -> std::invoke_result_t<Work&> {
    using Result = std::invoke_result_t<Work&>;
    if (on_main_thread()) {
        return work();
    }
    std::promise<Result> done;
    auto result = done.get_future();
    post_to_main([&work, &done] {
        if constexpr (std::is_void_v<Result>) {
            work();
            done.set_value();
        } else {
            done.set_value(work());
        }
    });
    return result.get();
}

}  // namespace framework
