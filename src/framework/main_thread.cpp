/*
 * Hands work from any thread to the GLib loop as one-shot sources, and remembers which thread was
 * claimed as the main one.
 */
#include "framework/main_thread.hpp"

#include <glib.h>

#include <atomic>
#include <thread>

namespace framework {

namespace {

// Until the claim this holds the id of no thread, so on_main_thread answers false.
std::atomic<std::thread::id> main_thread_id;

gboolean run_posted(gpointer data) {
    auto* work = static_cast<std::move_only_function<void()>*>(data);
    (*work)();
    return G_SOURCE_REMOVE;
}

// GLib calls this when the source goes, whether it ran or not, so the work is freed once.
void drop_posted(gpointer data) {
    delete static_cast<std::move_only_function<void()>*>(data);
}

}  // namespace

void claim_main_thread() {
    main_thread_id.store(std::this_thread::get_id());
}

bool on_main_thread() {
    return main_thread_id.load() == std::this_thread::get_id();
}

void post_to_main(std::move_only_function<void()> work) {
    auto* held = new std::move_only_function<void()>(std::move(work));
    g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, held, drop_posted);
}

}  // namespace framework
