#pragma once

#include "framework/app.hpp"

#include <expected>
#include <string>

namespace shell {

// What start-up hands to the setup hook.
struct SetupArgs {
    std::string title;
    std::string panel_url;
};

// Whether the panel address gets the offline handler: it is an http or https
// address, whatever the case of its scheme.
bool wants_offline_handler(std::string_view panel_url);

// The one-time set-up on the event loop's thread: state objects, boot
// language, the splash and main windows, the offline handler and the splash
// watchdog. Fails only when the main window cannot be built.
[[nodiscard]] std::expected<void, std::string> setup_hook(framework::App& app, const SetupArgs& args);

}  // namespace shell
