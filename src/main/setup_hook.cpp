#include "main/setup_hook.hpp"

#include "base/ascii.hpp"
#include "base/expected.hpp"
#include "context/app_config.hpp"
#include "context/assets.hpp"
#include "framework/local_origin.hpp"
#include "main/app_title.hpp"
#include "main/boot_language.hpp"
#include "main/init_scripts.hpp"
#include "main/offline_handler.hpp"
#include "main/splash_watchdog.hpp"
#include "main/thread_start.hpp"
#include "quarn/slot_registration.hpp"
#include "signin/startup_signin.hpp"
#include "signin/window_reset.hpp"
#include "system_monitor/machine_state.hpp"
#include "system_monitor/panel_gate.hpp"
#include "terminal/session_table.hpp"

namespace shell {

namespace {

// This build names no publisher, so the identifier's maker key is the only one.
constexpr std::string_view kPublisher;

framework::WindowOptions splash_window(const SetupArgs& args, std::string_view language) {
    framework::WindowOptions options;
    options.label = "splash";
    options.url = framework::local_page_url("splash.html");
    options.title = args.title;
    options.size = {640, 400};
    options.resizable = false;
    options.decorated = false;
    options.always_on_top = true;
    options.skip_taskbar = true;
    options.centered = true;
    options.background = framework::Rgba{0, 0, 0, 255};
    options.init_script = splash_init_script(language);
    return options;
}

framework::WindowOptions main_window(const SetupArgs& args, std::string_view language) {
    framework::WindowOptions options;
    options.label = "main";
    options.url = framework::local_page_url("index.html");
    options.title = args.title;
    options.size = {1280, 800};
    options.min_size = framework::Size{480, 360};
    options.visible = false;
    options.maximized = true;
    options.init_script = main_init_script(args.panel_url, language, context::page_script("bridge.js"));
    return options;
}

}  // namespace

bool registers_machine_state(std::string_view built_in_panel_url) {
    return sysmon::names_system_monitor_app(built_in_panel_url);
}

bool wants_offline_handler(std::string_view panel_url) {
    return base::starts_with_ignoring_ascii_case(panel_url, "http");
}

std::expected<void, std::string> setup_hook(framework::App& app, const SetupArgs& args) {
    // The download slots come first, the terminal table after the machine
    // state, each with its subsystem.
    quarn::register_download_slots(app.states());
    if (registers_machine_state(context::panel_start_url())) {
        app.states().manage(sysmon::build_machine_state());
    }
    terminal::register_session_table(app);

    const std::string language = boot_language(maker_keys(kPublisher, context::kIdentifier), context::kProductName,
                                               run_reg);

    framework::Host& host = *app.host();
    base::log_dropped("splash window", host.create_window(splash_window(args, language)));
    auto main = host.create_window(main_window(args, language));
    if (!main) {
        return base::error_of(std::move(main));
    }

    if (wants_offline_handler(args.panel_url)) {
        base::log_dropped("offline page", install_offline_handler(*main, app_title(), args.panel_url));
    }

    // The start-up sign-in waits on the device lock, the credential store and the panel server,
    // so it runs beside the windows, never before them; the sign-out hooks go in only once it has
    // noted the last sign-out and renewed the record, as when it ran first.
    start_thread([main = *main, panel_url = args.panel_url]() mutable {
        signin::run_startup_signin();
        signin::watch_signout(main, std::move(panel_url));
    });
    start_splash_watchdog(*main, host);
    return {};
}

}  // namespace shell
