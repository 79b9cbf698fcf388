#include "platform/linux/taskkill_stand_in.hpp"

#include "platform/processes.hpp"
#include "platform/windows_stand_ins.hpp"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {
namespace {

// The C library's own wrappers lack C linkage in some versions, so the calls go direct.
int pidfd_open(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

int pidfd_send_signal(int pidfd, int signal) {
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

struct Expectation {
    std::uint32_t pid = 0;
    std::uint64_t start_ticks = 0;
    bool set = false;
};

thread_local Expectation expectation;

RunResult not_understood() {
    return RunResult{1, "", "ERROR: Invalid argument/option.\n", false};
}

}  // namespace

ExpectedStart::ExpectedStart(std::uint32_t pid, std::uint64_t start_ticks) {
    expectation = {pid, start_ticks, true};
}

ExpectedStart::~ExpectedStart() { expectation = {}; }

std::optional<std::uint64_t> expected_start(std::uint32_t pid) {
    return expectation.set && expectation.pid == pid ? std::optional(expectation.start_ticks) : std::nullopt;
}

int kill_process(const std::string& root, std::uint32_t pid, std::optional<std::uint64_t> start_ticks) {
    if (pid == 0) {
        return ESRCH;
    }
    const FdCloser pidfd{pidfd_open(static_cast<pid_t>(pid))};
    if (pidfd.fd < 0 && errno != ENOSYS) {
        return errno;
    }
    const auto dir = ProcessDir::open(root, pid);
    const auto stat = dir ? dir->stat() : std::nullopt;
    if (!stat) {
        return ESRCH;
    }
    // Read after the pidfd was opened: a matching start time means the pidfd holds that process.
    if (start_ticks && stat->start_ticks != *start_ticks) {
        return ESRCH;
    }
    if (stat->kernel_thread()) {
        return EPERM;
    }
    // Kernels without pidfds fall back to the id.
    const int sent = pidfd.fd >= 0 ? pidfd_send_signal(pidfd.fd, SIGKILL)
                                   : ::kill(static_cast<pid_t>(pid), SIGKILL);
    return sent == 0 ? 0 : errno;
}

RunResult taskkill_stand_in(const std::vector<std::string>& args) {
    if (args.size() != 3 || args[0] != "/PID" || args[2] != "/F") {
        return not_understood();
    }
    std::uint32_t pid = 0;
    const std::string& digits = args[1];
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size()) {
        return not_understood();
    }
    const int error = kill_process("/", pid, expected_start(pid));
    if (error == 0) {
        return RunResult{0, "SUCCESS: The process with PID " + digits + " has been terminated.\n", "", false};
    }
    if (error == ESRCH) {
        return RunResult{128, "", "ERROR: The process \"" + digits + "\" not found.\n", false};
    }
    return RunResult{1, "",
                     "ERROR: The process with PID " + digits + " could not be terminated.\nReason: Access is denied.\n",
                     false};
}

}  // namespace platform
