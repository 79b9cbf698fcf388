#include "framework/run_app.hpp"

#include "framework/end_signals.hpp"
#include "framework/gtk_host.hpp"
#include "framework/main_thread.hpp"
#include "framework/page_message.hpp"
#include "framework/web_context.hpp"

#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <utility>

namespace framework {

namespace {

// The program's world script with this run's key and the message bound written in; none
// when the build's script lacks one of the markers.
std::optional<std::string> filled_call_world(std::string script, std::string_view invoke_key) {
    const std::pair<std::string_view, std::string> fills[] = {
        {"@INVOKE_KEY@", std::string(invoke_key)},
        {"@MAX_MESSAGE_LENGTH@", std::to_string(kMaxMessageLength)},
        {"@MESSAGE_TOO_LARGE_TEXT@", std::string(kMessageTooLargeText)},
    };
    for (const auto& [marker, value] : fills) {
        const std::size_t at = script.find(marker);
        if (at == std::string::npos) {
            return std::nullopt;
        }
        script.replace(at, marker.size(), value);
    }
    return script;
}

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
    auto call_world = filled_call_world(std::move(settings.call_world), settings.invoke_key);
    if (settings.page_interface.empty() || !call_world) {
        return "the page interface script is missing from this build";
    }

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
        std::move(settings.invoke_key), PageScripts{std::move(settings.page_interface), std::move(*call_world)},
        std::move(settings.road));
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
