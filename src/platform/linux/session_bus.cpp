#include "platform/session_bus.hpp"

#include "base/os_error.hpp"

#include <fcntl.h>
#include <gio/gio.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace platform {
namespace {

constexpr int kAddressWaitMs = 10000;

// Long enough for a bus greeting on a loaded machine; a bus slower than this is taken for none.
constexpr unsigned kGreetingWaitMs = 3000;

// Read by the signal thread too, which may end the program while the bus is started.
std::atomic<pid_t> private_bus = -1;

bool user_bus_exists() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/') {
        return false;
    }
    struct stat info {};
    return ::stat((std::string(runtime) + "/bus").c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

void reap(pid_t pid) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// The first line that the daemon prints on the pipe: its address.
[[nodiscard]] std::expected<std::string, std::string> read_address(int fd) {
    std::string text;
    char chunk[512];
    while (text.find('\n') == std::string::npos) {
        pollfd wait{fd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, kAddressWaitMs);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return std::unexpected(ready == 0 ? std::string("dbus-daemon printed no address")
                                              : base::os_error_text(errno));
        }
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return std::unexpected(std::string("dbus-daemon could not be started"));
        }
        text.append(chunk, static_cast<std::size_t>(got));
    }
    text.resize(text.find('\n'));
    return text;
}

struct Greeting {
    explicit Greeting(GMainContext* context) : loop(g_main_loop_new(context, FALSE)) {}
    Greeting(const Greeting&) = delete;
    Greeting& operator=(const Greeting&) = delete;
    ~Greeting() { g_main_loop_unref(loop); }

    GMainLoop* loop;
    bool answered = false;
};

void on_greeted(GObject*, GAsyncResult* result, gpointer data) {
    auto* greeting = static_cast<Greeting*>(data);
    greeting->answered = true;
    // A bus that refuses is an answer too: its users hear the refusal at once and wait on nothing.
    [[maybe_unused]] g_autoptr(GDBusConnection) connection = g_dbus_connection_new_for_address_finish(result, nullptr);
    g_main_loop_quit(greeting->loop);
}

gboolean on_greeting_late(gpointer data) {
    g_main_loop_quit(static_cast<Greeting*>(data)->loop);
    return G_SOURCE_REMOVE;
}

// Whether the session bus answers the greeting of a new connection in time. One that accepts
// and never answers would hold every library that asks it anything (the toolkit's
// accessibility bridge and file portal among them) for good.
bool session_bus_answers() {
    g_autofree gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (address == nullptr) {
        return true;
    }
    g_autoptr(GMainContext) context = g_main_context_new();
    g_main_context_push_thread_default(context);
    auto greeting = std::make_unique<Greeting>(context);
    g_autoptr(GCancellable) cancel = g_cancellable_new();
    g_dbus_connection_new_for_address(address,
                                      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                      nullptr, cancel, on_greeted, greeting.get());
    g_autoptr(GSource) late = g_timeout_source_new(kGreetingWaitMs);
    g_source_set_callback(late, on_greeting_late, greeting.get(), nullptr);
    g_source_attach(late, context);
    g_main_loop_run(greeting->loop);
    g_source_destroy(late);
    g_main_context_pop_thread_default(context);
    const bool answered = greeting->answered;
    g_cancellable_cancel(cancel);
    if (!answered) {
        // Left behind: the cancelled greeting may still end into it.
        static_cast<void>(greeting.release());
    }
    return answered;
}

}  // namespace

std::expected<bool, std::string> ensure_session_bus() {
    if (private_bus > 0) {
        return false;
    }
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if ((address != nullptr && address[0] != '\0') || user_bus_exists()) {
        if (session_bus_answers()) {
            return false;
        }
        std::fprintf(stderr, "session bus: no answer within %u ms; starting a bus of our own\n", kGreetingWaitMs);
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return std::unexpected(base::os_error_text(errno));
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        const int error = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        return std::unexpected(base::os_error_text(error));
    }
    if (pid == 0) {
        // The bus dies with the program even when the program is killed, and a Ctrl-C in the
        // terminal reaches only the program, which then ends the bus itself.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) {
            ::_exit(127);
        }
        ::setpgid(0, 0);
        // Moved out of the way first, whichever numbers the pipe and /dev/null got.
        const int address_fd = ::fcntl(fds[1], F_DUPFD, 10);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::dup2(address_fd, 3);
        ::close_range(4, ~0U, 0);
        ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nosyslog", "--print-address=3",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    auto read = read_address(fds[0]);
    ::close(fds[0]);
    if (!read || read->empty()) {
        ::kill(pid, SIGKILL);
        reap(pid);
        return std::unexpected(read ? std::string("dbus-daemon printed no address") : read.error());
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", read->c_str(), 1);
    private_bus = pid;
    return true;
}

void end_session_bus() {
    const pid_t bus = private_bus.exchange(-1);
    if (bus <= 0) {
        return;
    }
    ::kill(bus, SIGTERM);
    reap(bus);
}

}  // namespace platform
