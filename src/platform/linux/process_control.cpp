#include "platform/process_control.hpp"

#include "base/expected.hpp"
#include "base/whole_number.hpp"
#include "platform/files.hpp"
#include "platform/linux/pidfd.hpp"
#include "platform/linux/text_file.hpp"
#include "platform/processes.hpp"
#include "platform/spawn.hpp"

#include <sys/resource.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <vector>

namespace platform {

std::error_code end_process(std::uint32_t pid, std::optional<std::uint64_t> start_ticks, const std::string& root) {
    if (pid == 0) {
        return std::make_error_code(std::errc::no_such_process);
    }
    const base::UniqueFd pidfd = linux_pidfd::open(static_cast<pid_t>(pid));
    if (pidfd.get() < 0 && errno != ENOSYS) {
        return {errno, std::generic_category()};
    }
    const auto dir = ProcessDir::open(root, pid);
    const auto stat = dir ? dir->stat() : std::nullopt;
    if (!stat) {
        return std::make_error_code(std::errc::no_such_process);
    }
    // Read after the pidfd was opened: a matching start time means the pidfd holds that process.
    if (start_ticks && stat->start_ticks != *start_ticks) {
        return std::make_error_code(std::errc::no_such_process);
    }
    if (stat->kernel_thread()) {
        return std::make_error_code(std::errc::operation_not_permitted);
    }
    // Kernels without pidfds fall back to the id.
    const int sent = pidfd.get() >= 0 ? linux_pidfd::send_signal(pidfd, SIGKILL)
                                      : ::kill(static_cast<pid_t>(pid), SIGKILL);
    return sent == 0 ? std::error_code() : std::error_code(errno, std::generic_category());
}

std::optional<std::uint64_t> running_start_ticks(std::uint32_t pid, const std::string& root) {
    const auto dir = pid != 0 ? ProcessDir::open(root, pid) : std::nullopt;
    const auto stat = dir ? dir->stat() : std::nullopt;
    if (!stat || stat->state == 'Z' || stat->state == 'X') {
        return std::nullopt;
    }
    return stat->start_ticks;
}

int nice_for_class(PriorityClass priority_class) {
    switch (priority_class) {
    case PriorityClass::idle:
        return 19;
    case PriorityClass::below_normal:
        return 10;
    case PriorityClass::above_normal:
        return -5;
    case PriorityClass::high:
        return -10;
    case PriorityClass::normal:
        break;
    }
    return 0;
}

std::error_code set_priority(std::uint32_t pid, PriorityClass priority_class, const std::string& root) {
    // For setpriority an id of 0 means the calling process.
    if (pid == 0) {
        return std::make_error_code(std::errc::no_such_process);
    }
    std::vector<std::uint32_t> threads;
    for (const auto& name : linux_files::folder_entries(root + "/proc/" + std::to_string(pid) + "/task")) {
        const auto tid = base::whole_number<std::uint32_t>(name);
        if (tid && *tid != pid) {
            threads.push_back(*tid);
        }
    }
    const int nice = nice_for_class(priority_class);
    if (::setpriority(PRIO_PROCESS, pid, nice) != 0) {
        return {errno, std::generic_category()};
    }
    for (const auto tid : threads) {
        ::setpriority(PRIO_PROCESS, tid, nice);
    }
    return {};
}

namespace {

constexpr std::string_view kOpener = "xdg-open";

}  // namespace

bool is_desktop_opener(std::string_view program) {
    return program.substr(program.find_last_of('/') + 1) == kOpener;
}

std::expected<void, std::string> open_file(std::string_view path) {
    std::string absolute(path);
    if (!path.starts_with('/')) {
        absolute = current_folder().value_or("/");
        if (!absolute.ends_with('/')) {
            absolute += '/';
        }
        absolute += path;
    }
    if (auto started = spawn_detached(kOpener, {absolute}); !started) {
        return base::error_of(std::move(started));
    }
    return {};
}

}  // namespace platform
