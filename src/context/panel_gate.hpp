#pragma once

#include "context/app_config.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace context {

// A panel app as its gate knows it: the path that names it in the panel address
// ("app/terminal") and the text its commands refuse with in any other app's build.
struct PanelApp {
    std::string_view path;
    std::string_view refusal;
};

// True when the panel address names the app. A subsystem's state is registered only then.
bool names_panel_app(const PanelApp& app, std::string_view panel_start_url = context::panel_start_url());

// The one gate of a panel app's commands: the app's refusal unless the panel address names the
// app. Every gated body takes the address last, defaulting to the built-in one, so that tests can
// name another app without another build.
[[nodiscard]] std::expected<void, std::string> require_panel_app(
    const PanelApp& app, std::string_view panel_start_url = context::panel_start_url());

}  // namespace context
