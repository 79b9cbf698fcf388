#include "base/invoke_key.hpp"
#include "context/app_config.hpp"
#include "context/assets.hpp"
#include "framework/end_signals.hpp"
#include "framework/program_identity.hpp"
#include "framework/run_app.hpp"
#include "main/app_title.hpp"
#include "main/command_road.hpp"
#include "main/context_thread.hpp"
#include "main/fatal_exit.hpp"
#include "main/panel_url.hpp"
#include "main/setup_hook.hpp"
#include "main/ui_language.hpp"
#include "main/webview_env.hpp"
#include "platform/session_bus.hpp"
#include "platform/spawn.hpp"
#include "shared_signin/api_client.hpp"
#include "signin/oneshot.hpp"

#include <chrono>
#include <cstdio>
#include <optional>
#include <span>
#include <string_view>

namespace {

// Helpers still running for a command (the GPU sampler's nvidia-smi, say) and the private bus
// end with the shell, however it ends; the user's programs, installers among them, run on.
void end_started_programs() {
    platform::end_waited_programs(std::chrono::seconds(2));
    platform::end_session_bus();
}

}  // namespace

int main(int argc, char** argv) {
    // Before the program sets anything of its own there: the programs started for the user
    // get the environment as it came.
    platform::keep_start_environment();
    // Before anything can wait, the greeting of a mute bus first: every end signal ends alike.
    framework::take_end_signals(end_started_programs);
    // Then, while no other thread reads the environment: it may set the bus address there.
    if (const auto bus = platform::ensure_session_bus(); !bus) {
        std::fprintf(stderr, "no session bus: %s\n", bus.error().c_str());
    }
    shared_signin::init_signin_http();
    shell::run_on_context_thread([] { return shell::start_command_tables().has_value(); });

    framework::set_program_identity(context::kIdentifier);

    // The one-shot sign-in modes end the process here, before anything of the shell starts.
    if (const auto code = signin::run_oneshot_mode(std::span<char* const>(argv, static_cast<std::size_t>(argc)))) {
        platform::end_session_bus();
        return *code;
    }

    if (!shell::set_webview_environment()) {
        shell::fatal_exit("could not set the web view's environment");
    }

    const std::optional<std::string_view> first_argument = argc > 1 ? std::optional<std::string_view>(argv[1])
                                                                    : std::nullopt;
    shell::SetupArgs args{
        .title = shell::app_title(),
        .panel_url = shell::choose_panel_url(first_argument, context::panel_start_url()),
    };

    const std::string error = framework::run_app(framework::AppSettings{
        .invoke_key = base::new_invoke_key(),
        .page_interface = std::string(context::page_script("page_interface.js")),
        .call_world = std::string(context::page_script("call_world.js")),
        .road = shell::command_road(),
        .assets = shell::app_assets(),
        .setup = [args = std::move(args)](framework::App& app) { return shell::setup_hook(app, args); },
        .languages = shell::preferred_web_languages(),
        .data_folder = std::string(context::kIdentifier),
        .on_exit = end_started_programs,
    });
    shell::fatal_exit("error while running tolvi desktop shell: " + error);
}
