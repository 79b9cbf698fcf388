#pragma once

#include "context/app_config.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace terminal {

inline constexpr std::string_view kGateRefusal = "terminal commands are only available in the Terminal app";

// True when the built-in panel address names the Terminal app; the session table is
// registered only then.
bool names_terminal_app(std::string_view panel_start_url = context::panel_start_url());

// The gate of every terminal command, on the built-in panel address unless a test names another.
[[nodiscard]] std::expected<void, std::string> require_terminal_app(
    std::string_view panel_start_url = context::panel_start_url());

}  // namespace terminal
