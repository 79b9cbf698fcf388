#pragma once

#include "context/app_config.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace context {

// True when the panel address names the panel app at `app_path` ("app/terminal"). A
// subsystem's commands answer, and its state is registered, only in that app's build.
bool names_panel_app(std::string_view app_path, std::string_view panel_start_url = context::panel_start_url());

// The one gate of a panel app's commands: the app's own refusal text unless the panel address
// names the app. Every subsystem's gate is this with its path and text; its bodies take the
// address last, defaulting to the built-in one, so that tests can name another app.
[[nodiscard]] std::expected<void, std::string> require_panel_app(
    std::string_view app_path, std::string_view refusal, std::string_view panel_start_url = context::panel_start_url());

}  // namespace context
