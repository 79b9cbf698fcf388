#include "framework/run_app.hpp"

#include "framework/end_signals.hpp"
#include "framework/gtk_host.hpp"
#include "framework/main_thread.hpp"
#include "framework/web_context.hpp"

#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>

namespace framework {

namespace {

constexpr std::string_view kKeyMarker = "@INVOKE_KEY@";

struct Running {
    App app;
    std::unique_ptr<GtkHost> host;
    std::function<std::expected<void, std::string>(App&)> setup;
};

gboolean run_setup(gpointer data) {
    auto* running = static_cast<Running*>(data);
    auto result = running->setup(running->app);
    if (!result) {
        std::fprintf(stderr, "Failed to setup app: %s\n", result.error().c_str());
        running->host->exit(101);
    }
    return G_SOURCE_REMOVE;
}

}  // namespace

std::string run_app(AppSettings settings) {
    std::string page_interface = std::move(settings.page_interface);
    const std::size_t marker = page_interface.find(kKeyMarker);
    if (marker == std::string::npos) {
        return "the page interface script is missing from this build";
    }
    page_interface.replace(marker, kKeyMarker.size(), settings.invoke_key);

    if (!gtk_init_check(nullptr, nullptr)) {
        return "cannot open the display";
    }
    // GTK's start-up gives the window class a capital first letter; keep it the program's name.
    gdk_set_program_class(g_get_prgname());
    claim_main_thread();

    // The process ends with _exit below, so what runs keeps living until then.
    auto* running = new Running;
    running->setup = std::move(settings.setup);
    running->host = std::make_unique<GtkHost>(
        running->app, create_web_context(settings.languages, settings.data_folder, std::move(settings.assets)),
        std::move(settings.invoke_key), std::move(page_interface), std::move(settings.road));
    running->app.set_host(running->host.get());
    // From here the end signals reach the loop as events, so the program ends as when its last window closes.
    hand_end_signals_to_loop([running] {
        running->host->close_windows();
        running->host->exit(0);
    });
    g_idle_add(run_setup, running);
    gtk_main();
    if (settings.on_exit) {
        settings.on_exit();
    }

    // Threads that never end (watchdog, samplers) still run: no static destructors under them.
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(running->host->exit_code());
}

}  // namespace framework
