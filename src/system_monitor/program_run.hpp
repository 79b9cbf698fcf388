#pragma once

#include "context/app_config.hpp"

#include <nlohmann/json.hpp>

#include <expected>
#include <string>
#include <string_view>

namespace sysmon {

// Starts what the user typed through `cmd /c start "" <text>` without waiting for it. Whether
// the typed program exists is not known at this point and is never reported.
[[nodiscard]] std::expected<nlohmann::json, std::string> sysmon_run(
    std::string_view cmd, std::string_view panel_start_url = context::panel_start_url());

}  // namespace sysmon
