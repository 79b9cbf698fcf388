#pragma once

#include "context/app_config.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace sysmon {

inline constexpr std::string_view kGateRefusal = "system monitor commands are only available in the System Monitor app";

// True when the built-in panel address names the System Monitor app; the machine state is
// registered only then.
bool names_system_monitor_app(std::string_view panel_start_url = context::panel_start_url());

// The gate of every system-monitor command, on the built-in panel address unless a test names another.
[[nodiscard]] std::expected<void, std::string> require_system_monitor_app(
    std::string_view panel_start_url = context::panel_start_url());

}  // namespace sysmon
