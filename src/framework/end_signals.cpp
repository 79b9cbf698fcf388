#include "framework/end_signals.hpp"

#include "base/expected.hpp"
#include "base/thread_start.hpp"
#include "framework/main_thread.hpp"

#include <glib-unix.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

namespace framework {

namespace {

struct Endings {
    std::mutex mutex;
    std::function<void()> before_loop;
    std::shared_ptr<std::move_only_function<void()>> in_loop;
};

// Never destroyed: the signal thread may still read it while the process ends.
Endings& endings() {
    static auto* kept = new Endings;
    return *kept;
}

gboolean on_end_signal(gpointer) {
    Endings& kept = endings();
    std::unique_lock lock(kept.mutex);
    if (kept.in_loop) {
        post_to_main([ending = kept.in_loop] { (*ending)(); });
        return G_SOURCE_CONTINUE;
    }
    if (kept.before_loop) {
        kept.before_loop();
    }
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(0);
}

}  // namespace

void take_end_signals(std::function<void()> before_loop) {
    endings().before_loop = std::move(before_loop);
    // GLib's signal sources on a context of their own, which this thread alone runs: the
    // window's loop may not run yet, or may be the thing that waits.
    GMainContext* context = g_main_context_new();
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        GSource* source = g_unix_signal_source_new(signal);
        g_source_set_callback(source, on_end_signal, nullptr, nullptr);
        g_source_attach(source, context);
        g_source_unref(source);
    }
    // Without the thread the signals end the program as they would without a handler.
    base::log_dropped("end signals: thread",
                      base::start_detached_thread([context] { g_main_loop_run(g_main_loop_new(context, FALSE)); }));
}

void hand_end_signals_to_loop(std::move_only_function<void()> ending) {
    std::lock_guard lock(endings().mutex);
    endings().in_loop = std::make_shared<std::move_only_function<void()>>(std::move(ending));
}

}  // namespace framework
