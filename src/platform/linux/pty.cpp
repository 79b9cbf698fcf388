#include "platform/pty.hpp"

#include "base/expected.hpp"
#include "base/nul_text.hpp"
#include "base/os_error.hpp"
#include "base/thread_start.hpp"
#include "platform/linux/child_env.hpp"
#include "platform/linux/pidfd.hpp"
#include "platform/processes.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <system_error>
#include <thread>

namespace platform {
namespace {

// How often a hung-up session is looked at while it has its moment to end.
constexpr std::chrono::milliseconds kSessionCheck{100};
// How long the kill of what is left of a session goes on, and the pause between its rounds,
// in which the killed turn into zombies.
constexpr std::chrono::milliseconds kKillBound{3000};
constexpr std::chrono::milliseconds kKillRound{10};

std::unexpected<std::string> os_failure(int errnum) {
    return std::unexpected(base::os_error_text(errnum));
}

std::unexpected<std::string> last_os_failure() {
    return os_failure(errno);
}

winsize to_winsize(PtySize size) {
    winsize kernel_size{};
    kernel_size.ws_row = size.rows;
    kernel_size.ws_col = size.cols;
    return kernel_size;
}

[[nodiscard]] std::expected<base::UniqueFd, std::string> duplicate(const base::UniqueFd& fd) {
    const int copy = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        return last_os_failure();
    }
    return base::UniqueFd(copy);
}

// Everything the child needs, built before fork: after it only calls that are
// safe in a copy of a threaded process run.
struct ChildPlan {
    int program_side;
    int error_pipe;
    const char* path;
    char* const* argv;
    char* const* envp;
    const char* cwd;
};

[[noreturn]] void report_and_exit(int error_pipe) {
    const int failure = errno;
    (void)!::write(error_pipe, &failure, sizeof failure);
    ::_exit(127);
}

void close_all_but_standard_and(int kept) {
    if (kept > 3) {
        ::close_range(3, static_cast<unsigned>(kept) - 1, 0);
    }
    ::close_range(static_cast<unsigned>(kept) + 1, ~0U, 0);
}

[[noreturn]] void run_child(const ChildPlan& plan) {
    int program_side = plan.program_side;
    // dup2 onto itself would keep close-on-exec, so a side among the first three moves up first.
    if (program_side <= 2) {
        program_side = ::fcntl(program_side, F_DUPFD, 3);
    }
    if (program_side < 0 || ::setsid() < 0 || ::ioctl(program_side, TIOCSCTTY, 0) < 0) {
        report_and_exit(plan.error_pipe);
    }
    for (int target = 0; target <= 2; ++target) {
        if (::dup2(program_side, target) < 0) {
            report_and_exit(plan.error_pipe);
        }
    }
    close_all_but_standard_and(plan.error_pipe);
    // An ignored signal stays ignored across exec; a library of ours that ignores SIGPIPE must
    // not make pipelines in the terminal misbehave.
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        ::sigaction(signal_number, &default_action, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (plan.cwd != nullptr && ::chdir(plan.cwd) < 0) {
        report_and_exit(plan.error_pipe);
    }
    ::execve(plan.path, plan.argv, plan.envp);
    report_and_exit(plan.error_pipe);
}

void wait_until_reaped(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// The processes of the session that still run; a zombie has ended already.
std::vector<std::uint32_t> running_in_session(const ProcFolder& proc, pid_t session) {
    std::vector<std::uint32_t> found;
    for (const std::uint32_t pid : proc.process_ids()) {
        const auto dir = ProcessDir::open(proc, pid);
        const auto stat = dir ? dir->stat() : std::nullopt;
        if (stat && static_cast<pid_t>(stat->session) == session && stat->state != 'Z') {
            found.push_back(pid);
        }
    }
    return found;
}

// The descriptor is opened before the session is checked once more through the process's
// folder, so a pid reused meanwhile is never signalled.
void signal_in_session(const ProcFolder& proc, std::uint32_t pid, pid_t session, int signal_number) {
    const auto dir = ProcessDir::open(proc, pid);
    if (!dir) {
        return;
    }
    const base::UniqueFd pidfd = linux_pidfd::open(static_cast<pid_t>(pid));
    const auto stat = dir->stat();
    if (pidfd.get() >= 0 && stat && static_cast<pid_t>(stat->session) == session) {
        linux_pidfd::send_signal(pidfd, signal_number);
    }
}

// Kills what still runs of the session, found last in left, again and again, since a member may
// have forked after the session was looked at; until nothing is left or kKillBound has passed.
// Every member found is stopped before any is killed, so that none forks or starts another in
// answer to one's end.
void kill_session(const ProcFolder& proc, pid_t session, std::vector<std::uint32_t> left) {
    const auto bound = std::chrono::steady_clock::now() + kKillBound;
    while (!left.empty() && std::chrono::steady_clock::now() < bound) {
        for (const int signal_number : {SIGSTOP, SIGKILL}) {
            for (const std::uint32_t pid : left) {
                signal_in_session(proc, pid, session, signal_number);
            }
        }
        std::this_thread::sleep_for(kKillRound);
        left = running_in_session(proc, session);
    }
    if (!left.empty()) {
        std::fprintf(stderr, "pty: %zu processes of the ended session %d still run\n", left.size(), session);
    }
}

void end_session(pid_t leader, std::chrono::milliseconds grace) {
    const auto proc = ProcFolder::open("/");
    if (proc) {
        const auto deadline = std::chrono::steady_clock::now() + grace;
        auto left = running_in_session(*proc, leader);
        while (!left.empty() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(kSessionCheck);
            left = running_in_session(*proc, leader);
        }
        kill_session(*proc, leader, std::move(left));
    } else {
        ::kill(leader, SIGKILL);
    }
    wait_until_reaped(leader);
}

bool has_nul(const PtyCommand& command) {
    bool found = base::contains_nul(command.program) || (command.cwd && base::contains_nul(*command.cwd));
    for (const std::string& arg : command.args) {
        found = found || base::contains_nul(arg);
    }
    for (const auto& [name, value] : command.env) {
        found = found || base::contains_nul(name) || base::contains_nul(value);
    }
    return found;
}

}  // namespace

std::optional<std::size_t> PtyReader::read_some(std::span<char> buffer) const {
    return read(buffer, -1);
}

std::optional<std::size_t> PtyReader::read_ready(std::span<char> buffer) const {
    return read(buffer, 0);
}

std::optional<std::size_t> PtyReader::read(std::span<char> buffer, int wait_ms) const {
    while (true) {
        std::array<pollfd, 2> watched{{{output_.get(), POLLIN, 0}, {hang_up_.get(), POLLIN, 0}}};
        const int ready = ::poll(watched.data(), watched.size(), wait_ms);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if (watched[1].revents != 0) {
            return std::nullopt;
        }
        if (ready == 0 && wait_ms == 0) {
            return 0;
        }
        if (watched[0].revents == 0) {
            continue;
        }
        const ssize_t got = ::read(output_.get(), buffer.data(), buffer.size());
        if (got > 0) {
            return static_cast<std::size_t>(got);
        }
        // The output is non-blocking because the writer shares it: EAGAIN only means poll again.
        if (got < 0 && errno == EAGAIN && wait_ms == 0) {
            return 0;
        }
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        // Linux answers EIO once no program holds the terminal any more.
        return std::nullopt;
    }
}

std::expected<void, std::string> PtyWriter::write_all(std::string_view bytes, std::chrono::milliseconds bound) const {
    if (bytes.empty()) {
        return {};
    }
    const auto deadline = std::chrono::steady_clock::now() + bound;
    int wait_ms = 0;
    while (true) {
        pollfd writable{fd_.get(), POLLOUT, 0};
        if (::poll(&writable, 1, wait_ms) < 0 && errno != EINTR) {
            return last_os_failure();
        }
        // Once no program holds the terminal, poll says so at once: whatever write would still
        // take (or refuse with EAGAIN, on and on) nobody will ever read.
        if ((writable.revents & POLLNVAL) != 0) {
            return os_failure(EBADF);
        }
        if ((writable.revents & (POLLHUP | POLLERR)) != 0) {
            return os_failure(EIO);
        }
        const ssize_t written = ::write(fd_.get(), bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            if (bytes.empty()) {
                return {};
            }
            wait_ms = 0;
            continue;
        }
        if (written < 0 && errno != EINTR && errno != EAGAIN) {
            return last_os_failure();
        }
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            return os_failure(EAGAIN);
        }
        wait_ms = static_cast<int>(left);
    }
}

void PtyChild::hang_up(const PtyMaster& terminal, std::chrono::milliseconds grace) {
    const pid_t leader = std::exchange(pid_, -1);
    if (leader <= 0) {
        return;
    }
    const pid_t foreground = terminal.foreground_group();
    for (const int signal_number : {SIGHUP, SIGCONT}) {
        ::kill(leader, signal_number);
        if (foreground > 0 && foreground != leader) {
            ::kill(-foreground, signal_number);
        }
    }
    if (!base::start_detached_thread([leader, grace] { end_session(leader, grace); })) {
        // Without a thread the session is ended now, without its moment.
        end_session(leader, std::chrono::milliseconds(0));
    }
}

PtyChild& PtyChild::operator=(PtyChild&& other) noexcept {
    if (this != &other) {
        release();
        pid_ = std::exchange(other.pid_, -1);
    }
    return *this;
}

void PtyChild::kill() const {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
    }
}

void PtyChild::release() {
    const pid_t pid = std::exchange(pid_, -1);
    if (pid <= 0) {
        return;
    }
    int status = 0;
    pid_t reaped = 0;
    do {
        reaped = ::waitpid(pid, &status, WNOHANG);
    } while (reaped < 0 && errno == EINTR);
    if (reaped != 0) {
        return;
    }
    // A killed process may take a moment to go, longer in uninterruptible sleep; the window
    // must not wait for it.
    // Without a thread the process stays a zombie until the program ends.
    base::log_dropped("pty: reaper thread", base::start_detached_thread([pid] { wait_until_reaped(pid); }));
}

std::expected<void, std::string> PtyMaster::resize(PtySize size) const {
    const winsize kernel_size = to_winsize(size);
    if (::ioctl(fd_.get(), TIOCSWINSZ, &kernel_size) < 0) {
        return last_os_failure();
    }
    return {};
}

pid_t PtyMaster::foreground_group() const {
    return ::tcgetpgrp(fd_.get());
}

std::expected<PtyReader, std::string> PtyMaster::clone_reader() const {
    auto output = duplicate(fd_);
    if (!output) {
        return base::error_of(std::move(output));
    }
    auto hang_up = duplicate(hang_up_read_);
    if (!hang_up) {
        return base::error_of(std::move(hang_up));
    }
    return PtyReader(std::move(*output), std::move(*hang_up));
}

std::expected<PtyWriter, std::string> PtyMaster::take_writer() {
    if (writer_taken_) {
        return std::unexpected(std::string(kWriterTaken));
    }
    auto input = duplicate(fd_);
    if (!input) {
        return base::error_of(std::move(input));
    }
    writer_taken_ = true;
    return PtyWriter(std::move(*input));
}

std::expected<PtyPair, std::string> open_pty(PtySize size) {
    base::UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (master.get() < 0 || ::grantpt(master.get()) < 0 || ::unlockpt(master.get()) < 0) {
        return last_os_failure();
    }
    std::array<char, 128> name{};
    if (const int failure = ::ptsname_r(master.get(), name.data(), name.size()); failure != 0) {
        return os_failure(failure);
    }
    base::UniqueFd program_side(::open(name.data(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (program_side.get() < 0) {
        return last_os_failure();
    }
    const winsize kernel_size = to_winsize(size);
    if (::ioctl(master.get(), TIOCSWINSZ, &kernel_size) < 0) {
        return last_os_failure();
    }
    // Programs that erase a character need to know that one may span several bytes.
    termios modes{};
    if (::tcgetattr(program_side.get(), &modes) == 0) {
        modes.c_iflag |= IUTF8;
        ::tcsetattr(program_side.get(), TCSANOW, &modes);
    }
    // Shared by every copy of the controlling side, so a write never blocks the caller.
    const int flags = ::fcntl(master.get(), F_GETFL);
    if (flags < 0 || ::fcntl(master.get(), F_SETFL, flags | O_NONBLOCK) < 0) {
        return last_os_failure();
    }
    std::array<int, 2> hang_up{};
    if (::pipe2(hang_up.data(), O_CLOEXEC) < 0) {
        return last_os_failure();
    }
    return PtyPair{PtyMaster(std::move(master), base::UniqueFd(hang_up[0]), base::UniqueFd(hang_up[1])),
                   std::move(program_side)};
}

std::expected<PtyChild, std::string> spawn_on_pty(const base::UniqueFd& program_side, const PtyCommand& command) {
    if (command.program.empty() || has_nul(command)) {
        return os_failure(EINVAL);
    }
    std::vector<std::string> env = environment_with(start_environment(), command.env);
    std::string path = command.program;
    if (path.find('/') == std::string::npos) {
        auto found = find_on_path(path, environment_value(env, "PATH").value_or("/bin:/usr/bin"));
        if (!found) {
            return std::unexpected(std::string(base::kProgramNotFound));
        }
        path = std::move(*found);
    }
    std::vector<std::string> argv_texts{command.program};
    argv_texts.insert(argv_texts.end(), command.args.begin(), command.args.end());
    const std::vector<char*> argv = pointers_to(argv_texts);
    const std::vector<char*> envp = pointers_to(env);

    std::array<int, 2> error_pipe{};
    if (::pipe2(error_pipe.data(), O_CLOEXEC) < 0) {
        return last_os_failure();
    }
    base::UniqueFd error_read(error_pipe[0]);
    base::UniqueFd error_write(error_pipe[1]);
    const ChildPlan plan{program_side.get(), error_write.get(), path.c_str(),
                         argv.data(),        envp.data(),       command.cwd ? command.cwd->c_str() : nullptr};

    // No handler of this process may run in the child before its dispositions are reset.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &before);
    const pid_t pid = ::fork();
    if (pid == 0) {
        run_child(plan);
    }
    const int fork_failure = errno;
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (pid < 0) {
        return os_failure(fork_failure);
    }
    error_write.reset();

    int child_failure = 0;
    ssize_t got = 0;
    do {
        got = ::read(error_read.get(), &child_failure, sizeof child_failure);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
        return PtyChild(pid);
    }
    wait_until_reaped(pid);
    return os_failure(child_failure);
}

}  // namespace platform
