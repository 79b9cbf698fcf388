#include "base/thread_start.hpp"

#include "base/expected.hpp"
#include "base/os_error.hpp"

#include <system_error>

namespace base {

std::expected<std::thread, std::string> start_thread(std::move_only_function<void()> work) {
    try {
        return std::thread(std::move(work));
    } catch (const std::system_error& error) {
        return std::unexpected(os_error_text(error.code().value()));
    }
}

std::expected<void, std::string> start_detached_thread(std::move_only_function<void()> work) {
    auto started = start_thread(std::move(work));
    if (!started) {
        return error_of(std::move(started));
    }
    started->detach();
    return {};
}

}  // namespace base
