#include "main/thread_start.hpp"

#include "main/fatal_exit.hpp"

#include <system_error>
#include <thread>

namespace shell {

void start_thread(std::move_only_function<void()> work) {
    try {
        std::thread(std::move(work)).detach();
    } catch (const std::system_error&) {
        fatal_exit("failed to spawn thread");
    }
}

}  // namespace shell
