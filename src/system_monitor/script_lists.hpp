#pragma once

#include <nlohmann/json.hpp>

#include "context/app_config.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace sysmon {

// The lists that a PowerShell script prints: the machine's services, its start-up entries and
// the processes that own a main window. A script that fails or prints no JSON gives an empty
// list, never an error.
[[nodiscard]] std::expected<nlohmann::json, std::string> sysmon_services(
    std::string_view panel_start_url = context::panel_start_url());
[[nodiscard]] std::expected<nlohmann::json, std::string> sysmon_startup(
    std::string_view panel_start_url = context::panel_start_url());
[[nodiscard]] std::expected<nlohmann::json, std::string> sysmon_app_windows(
    std::string_view panel_start_url = context::panel_start_url());

// The process ids of the window script's value: each non-negative integer of an array (its low
// 32 bits), a single such number, 0 for any other single number, else none.
nlohmann::json window_pids(const nlohmann::json& value);

}  // namespace sysmon
