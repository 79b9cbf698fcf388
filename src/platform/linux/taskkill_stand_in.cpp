/*
 * Carries out a forced kill by process id and reports it with taskkill's texts and exit codes. The
 * arguments carry only an id, so a caller that also knows the start time holds an ExpectedStart on
 * the same thread during the call. taskkill_stand_in picks that value up through expected_start
 * and hands it to kill_process, which refuses a process that started at another time.
 */
#include "platform/linux/taskkill_stand_in.hpp"

#include "base/whole_number.hpp"
#include "platform/linux/pidfd.hpp"
#include "platform/processes.hpp"
#include "platform/windows_stand_ins.hpp"

#include <unistd.h>
#include <cerrno>
#include <csignal>

namespace platform {
namespace {

struct Expectation {
    std::uint32_t pid = 0;
    std::uint64_t start_ticks = 0;
    bool set = false;
};

// One per thread, so kills running at the same time do not see each other's expectation.
thread_local Expectation expectation;

RunResult not_understood() {
    return RunResult{1, "", "ERROR: Invalid argument/option.\n", false};
}

}  // namespace

ExpectedStart::ExpectedStart(std::uint32_t pid, std::uint64_t start_ticks) {
    expectation = {pid, start_ticks, true};
}

// Clears the expectation instead of restoring an earlier one, so only one ExpectedStart at a time
// is meaningful on a thread.
ExpectedStart::~ExpectedStart() {
    expectation = {};
}

std::optional<std::uint64_t> expected_start(std::uint32_t pid) {
    return expectation.set && expectation.pid == pid ? std::optional(expectation.start_ticks) : std::nullopt;
}

std::error_code kill_process(const std::string& root, std::uint32_t pid, std::optional<std::uint64_t> start_ticks) {
    // To kill(), an id of 0 means the caller's whole process group, so it must not get that far.
    if (pid == 0) {
        return std::make_error_code(std::errc::no_such_process);
    }
    const base::UniqueFd pidfd = linux_pidfd::open(static_cast<pid_t>(pid));
    // ENOSYS means the kernel has no pidfds and the work goes on without one; other failures end
    // here.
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

RunResult taskkill_stand_in(const std::vector<std::string>& args) {
    // Only this exact form is accepted, in this order and letter case.
    if (args.size() != 3 || args[0] != "/PID" || args[2] != "/F") {
        return not_understood();
    }
    const std::string& digits = args[1];
    const auto pid = base::whole_number<std::uint32_t>(digits);
    if (!pid) {
        return not_understood();
    }
    const std::error_code error = kill_process("/", *pid, expected_start(*pid));
    if (!error) {
        return RunResult{0, "SUCCESS: The process with PID " + digits + " has been terminated.\n", "", false};
    }
    if (error == std::errc::no_such_process) {
        return RunResult{128, "", "ERROR: The process \"" + digits + "\" not found.\n", false};
    }
    // Every error other than a missing process is reported as denied access, whatever its real
    // cause.
    return RunResult{1, "",
                     "ERROR: The process with PID " + digits + " could not be terminated.\nReason: Access is denied.\n",
                     false};
}

}  // namespace platform
