#include "platform/spawn.hpp"

#include <fcntl.h>
#include <glib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#include "base/expected.hpp"
#include "base/os_error.hpp"
#include "base/thread_start.hpp"
#include "base/unique_fd.hpp"
#include "platform/linux/child_env.hpp"
#include "platform/linux/pidfd.hpp"
#include "platform/linux/windows_stand_ins.hpp"

namespace platform {
namespace {

// Output still arriving after a time-limit kill (from a child that left the
// process group) is read for this long at most.
constexpr std::chrono::milliseconds kDrainAfterKill{200};

// The process groups of the programs that run_and_wait waits for, so that a shutdown can end
// them; each waiting thread still reaps its own child by pid.
struct WaitedPrograms {
    std::mutex mutex;
    std::condition_variable emptied;
    std::set<pid_t> groups;
    bool ending = false;
};

WaitedPrograms& waited_programs() {
    static WaitedPrograms instance;
    return instance;
}

// Registers a started child; during a shutdown it is killed at once.
void watch_program(pid_t pid) {
    auto& waited = waited_programs();
    const std::lock_guard lock(waited.mutex);
    waited.groups.insert(pid);
    if (waited.ending) {
        ::kill(-pid, SIGKILL);
    }
}

void forget_program(pid_t pid) {
    auto& waited = waited_programs();
    const std::lock_guard lock(waited.mutex);
    waited.groups.erase(pid);
    if (waited.groups.empty()) {
        waited.emptied.notify_all();
    }
}

struct Pipe {
    base::UniqueFd read, write;
};

[[nodiscard]] std::expected<Pipe, std::string> make_pipe() {
    std::array<int, 2> fds{};
    if (pipe2(fds.data(), O_CLOEXEC) != 0) {
        return std::unexpected(base::os_error_text(errno));
    }
    return Pipe{base::UniqueFd(fds[0]), base::UniqueFd(fds[1])};
}

// The pipe that captures one output stream; nothing where the child inherits the stream.
[[nodiscard]] std::expected<std::optional<Pipe>, std::string> output_pipe(bool inherited) {
    if (inherited) {
        return std::optional<Pipe>();
    }
    auto made = make_pipe();
    if (!made) {
        return base::error_of(std::move(made));
    }
    return std::optional<Pipe>(std::move(*made));
}

bool has_nul(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

// The program to exec, or the stand-in to call in its place.
struct Target {
    std::string path;
    StandIn stand_in = nullptr;
};

std::expected<Target, std::string> resolve(std::string_view program, const std::vector<std::string>& args,
                                           bool allow_stand_in) {
    if (program.empty() || has_nul(program)) {
        return std::unexpected(base::os_error_text(EINVAL));
    }
    for (const auto& arg : args) {
        if (has_nul(arg)) {
            return std::unexpected(base::os_error_text(EINVAL));
        }
    }
    if (program.find('/') != std::string_view::npos) {
        return Target{std::string(program)};
    }
    const StandIn stand_in = allow_stand_in ? windows_stand_in(program) : nullptr;
    if (stand_in != nullptr && !path_before_stand_ins()) {
        return Target{{}, stand_in};
    }
    const char* path_env = std::getenv("PATH");
    if (auto path = find_on_path(program, path_env != nullptr ? path_env : "/bin:/usr/bin")) {
        return Target{std::move(*path)};
    }
    if (stand_in != nullptr) {
        return Target{{}, stand_in};
    }
    return std::unexpected(std::string(base::kProgramNotFound));
}

// What the child gets on its three standard streams.
struct ChildStreams {
    int in = -1;   // -1: /dev/null
    int out = -1;  // -1: /dev/null
    int err = -1;  // -1: /dev/null
};

// posix_spawn reports a failed exec as its own result (glibc passes it back
// from the child before the exec point), so no error pipe is needed here.
// The child gets default signal handling and an empty signal mask, and every
// descriptor above the standard three is closed in it. A program of the user's
// gets a session of its own and the environment this program was started with;
// a helper gets a process group of its own and this program's environment.
[[nodiscard]] std::expected<pid_t, std::string> start_child(
    const std::string& path, const std::vector<std::string>& args, const ChildStreams& streams, bool users_program,
    const std::vector<std::pair<std::string, std::string>>& overrides) {
    std::vector<std::string> argv_texts;
    argv_texts.push_back(path);
    argv_texts.insert(argv_texts.end(), args.begin(), args.end());
    std::vector<std::string> env_texts = environment_with(users_program ? start_environment() : own_environment(),
                                                          overrides);
    const auto argv = pointers_to(argv_texts);
    const auto envp = pointers_to(env_texts);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    const std::array<int, 3> sources{streams.in, streams.out, streams.err};
    for (int target = 0; target < 3; ++target) {
        const int source = sources[static_cast<std::size_t>(target)];
        if (source < 0) {
            posix_spawn_file_actions_addopen(&actions, target, "/dev/null", target == 0 ? O_RDONLY : O_WRONLY, 0);
        } else {
            posix_spawn_file_actions_adddup2(&actions, source, target);
        }
    }
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    sigset_t empty;
    sigset_t all;
    sigemptyset(&empty);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &empty);
    posix_spawnattr_setsigdefault(&attr, &all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (users_program) {
        flags |= POSIX_SPAWN_SETSID;
    } else {
        // A group of its own lets a time-limit kill reach the program's children.
        flags |= POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setpgroup(&attr, 0);
    }
    posix_spawnattr_setflags(&attr, flags);

    pid_t pid = -1;
    const int rc = posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        return std::unexpected(base::os_error_text(rc));
    }
    return pid;
}

int exit_code_of(int status) {
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    if (WIFSIGNALED(status)) {
        return 128 + WTERMSIG(status);
    }
    return -1;
}

int wait_for(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return exit_code_of(status);
}

// A started child with the parent's ends of its pipes. The pidfd only wakes
// poll when the child ends; reaping is always waitpid on the child's own pid.
struct Child {
    pid_t pid;
    base::UniqueFd pidfd;
    base::UniqueFd in, out, err;
    std::optional<int> exit_code;

    void try_reap() {
        int status = 0;
        if (!exit_code && ::waitpid(pid, &status, WNOHANG) == pid) {
            exit_code = exit_code_of(status);
        }
    }
    bool running() const { return !exit_code || out.get() >= 0 || err.get() >= 0; }
};

// Writes to a pipe whose reader may have gone without letting SIGPIPE end
// this process: the signal is blocked on this thread and a pending one that
// the write caused is taken back.
ssize_t write_without_sigpipe(int fd, const char* data, std::size_t size) {
    sigset_t pipe_only;
    sigset_t old_mask;
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_only, &old_mask);
    sigset_t pending;
    sigpending(&pending);
    const bool already_pending = sigismember(&pending, SIGPIPE) == 1;
    const ssize_t written = ::write(fd, data, size);
    const int saved_errno = errno;
    if (written < 0 && saved_errno == EPIPE && !already_pending) {
        const timespec no_wait{0, 0};
        sigtimedwait(&pipe_only, nullptr, &no_wait);
    }
    pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
    errno = saved_errno;
    return written;
}

void set_nonblocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

enum class Pumped { ended, timed_out, too_much_output };

// Feeds standard input and reads both outputs until they close and the
// child has ended, the deadline passes or the output passes its limit.
Pumped pump(Child& child, std::string_view stdin_text, RunResult& result,
            std::chrono::steady_clock::time_point deadline, std::size_t output_limit) {
    // Without a pidfd the end of the child is noticed by looking now and then.
    constexpr int kReapCheckMs = 50;
    std::size_t fed = 0;
    if (child.in.get() >= 0) {
        set_nonblocking(child.in.get());
    }
    std::array<char, 16384> chunk{};
    while (child.running()) {
        const int pidfd = child.exit_code ? -1 : child.pidfd.get();
        std::array<pollfd, 4> fds{{{child.out.get(), POLLIN, 0},
                                   {child.err.get(), POLLIN, 0},
                                   {child.in.get(), POLLOUT, 0},
                                   {pidfd, POLLIN, 0}}};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return Pumped::timed_out;
        }
        long long timeout = std::min<long long>(left.count(), 60000);
        if (pidfd < 0 && !child.exit_code) {
            timeout = std::min<long long>(timeout, kReapCheckMs);
        }
        if (::poll(fds.data(), fds.size(), static_cast<int>(timeout)) < 0 && errno != EINTR) {
            return Pumped::ended;
        }
        for (int i = 0; i < 2; ++i) {
            auto& fd = i == 0 ? child.out : child.err;
            if (fd.get() < 0 || fds[static_cast<std::size_t>(i)].revents == 0) {
                continue;
            }
            const ssize_t got = ::read(fd.get(), chunk.data(), chunk.size());
            if (got > 0) {
                (i == 0 ? result.out : result.err).append(chunk.data(), static_cast<std::size_t>(got));
                if (result.out.size() + result.err.size() > output_limit) {
                    return Pumped::too_much_output;
                }
            } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                fd.reset();
            }
        }
        if (child.in.get() >= 0 && fds[2].revents != 0) {
            const ssize_t written = write_without_sigpipe(child.in.get(), stdin_text.data() + fed,
                                                          stdin_text.size() - fed);
            if (written > 0) {
                fed += static_cast<std::size_t>(written);
            }
            if (fed == stdin_text.size() || (written < 0 && errno != EINTR && errno != EAGAIN)) {
                child.in.reset();
            }
        }
        child.try_reap();
    }
    return Pumped::ended;
}

// A session of its own, standard streams on /dev/null; a helper thread reaps it.
[[nodiscard]] std::expected<pid_t, std::string> start_detached(const std::string& path,
                                                               const std::vector<std::string>& args) {
    const auto pid = start_child(path, args, ChildStreams{}, true, {});
    if (!pid) {
        return base::error_of(pid);
    }
    base::log_dropped("spawn: reaper thread", base::start_detached_thread([child = *pid] { wait_for(child); }));
    return *pid;
}

}  // namespace

std::optional<std::string> find_program(std::string_view name) {
    g_autofree gchar* path = g_find_program_in_path(std::string(name).c_str());
    if (path == nullptr) {
        return std::nullopt;
    }
    return std::string(path);
}

// Weak, so that the unit tests' seam takes its place; the shipped program links this one.
[[gnu::weak]] bool path_before_stand_ins() {
    return false;
}

std::expected<RunResult, std::string> run_and_wait(std::string_view program, const std::vector<std::string>& args,
                                                   const RunOptions& options) {
    auto target = resolve(program, args, true);
    if (!target) {
        return base::error_of(std::move(target));
    }
    if (target->stand_in) {
        return target->stand_in(args, options);
    }

    auto out = output_pipe(options.inherit_output);
    auto err = output_pipe(options.inherit_output);
    if (!out) {
        return base::error_of(std::move(out));
    }
    if (!err) {
        return base::error_of(std::move(err));
    }
    std::optional<Pipe> in;
    if (options.stdin_text) {
        auto made = make_pipe();
        if (!made) {
            return base::error_of(std::move(made));
        }
        in = std::move(*made);
    }
    const ChildStreams streams{in ? in->read.get() : -1, *out ? (*out)->write.get() : STDOUT_FILENO,
                               *err ? (*err)->write.get() : STDERR_FILENO};
    const auto started = std::chrono::steady_clock::now();
    const auto pid = start_child(target->path, args, streams, options.users_program, options.env_overrides);
    if (!pid) {
        return base::error_of(std::move(pid));
    }
    if (options.on_start) {
        options.on_start(*pid, target->path);
    }
    Child child{*pid, linux_pidfd::open(*pid), {}, {}, {}, std::nullopt};
    if (*out && *err) {
        child.out = std::move((*out)->read);
        child.err = std::move((*err)->read);
        (*out)->write.reset();
        (*err)->write.reset();
    }
    if (in) {
        in->read.reset();
        child.in = std::move(in->write);
        if (options.stdin_text->empty()) {
            child.in.reset();
        }
    }

    // A program of the user's is not ours to end when this program ends.
    if (!options.users_program) {
        watch_program(child.pid);
    }
    RunResult result{0, {}, {}, false};
    const std::string_view stdin_text = options.stdin_text ? std::string_view(*options.stdin_text) : "";
    const auto deadline = options.time_limit == kNoTimeLimit ? std::chrono::steady_clock::time_point::max()
                                                             : started + options.time_limit;
    const Pumped pumped = pump(child, stdin_text, result, deadline, options.output_limit);
    if (pumped == Pumped::timed_out) {
        result.timed_out = true;
        ::kill(-child.pid, SIGKILL);
        child.in.reset();
        pump(child, {}, result, std::chrono::steady_clock::now() + kDrainAfterKill, options.output_limit);
    } else if (pumped == Pumped::too_much_output) {
        ::kill(-child.pid, SIGKILL);
    }
    result.exit_code = child.exit_code ? *child.exit_code : wait_for(child.pid);
    if (!options.users_program) {
        forget_program(child.pid);
    }
    if (pumped == Pumped::too_much_output) {
        return std::unexpected(std::string(kOutputTooLargeText));
    }
    return result;
}

void end_waited_programs(std::chrono::milliseconds grace) {
    auto& waited = waited_programs();
    std::unique_lock lock(waited.mutex);
    waited.ending = true;
    for (const pid_t group : waited.groups) {
        ::kill(-group, SIGKILL);
    }
    waited.emptied.wait_for(lock, grace, [&waited] { return waited.groups.empty(); });
}

std::expected<void, std::string> start_without_waiting(std::string_view program, const std::vector<std::string>& args,
                                                       const RunOptions& options) {
    const auto target = resolve(program, args, true);
    if (!target) {
        return base::error_of(target);
    }
    if (target->stand_in) {
        const RunResult result = target->stand_in(args, options);
        if (result.exit_code == 0) {
            return {};
        }
        std::string text = result.err;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
            text.pop_back();
        }
        return std::unexpected(text.empty() ? "exit code " + std::to_string(result.exit_code) : text);
    }
    const auto pid = start_detached(target->path, args);
    if (!pid) {
        return base::error_of(pid);
    }
    if (options.on_start) {
        options.on_start(*pid, target->path);
    }
    return {};
}

std::expected<int, std::string> spawn_detached(std::string_view program, const std::vector<std::string>& args) {
    const auto target = resolve(program, args, false);
    if (!target) {
        return base::error_of(target);
    }
    return start_detached(target->path, args);
}

}  // namespace platform
