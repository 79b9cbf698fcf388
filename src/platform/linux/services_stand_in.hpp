#pragma once

#include "platform/spawn.hpp"

#include <nlohmann/json.hpp>

#include <string_view>

namespace platform {

// The services of systemd as Get-Service lists them: Name, DisplayName, Status and StartType
// with the Windows words. Takes the JSON output of `systemctl list-units` and
// `systemctl list-unit-files`; a unit file that is not loaded is listed as stopped.
nlohmann::ordered_json services_from_systemctl(std::string_view units_json, std::string_view unit_files_json);

// What the services script prints: nothing when systemd does not run.
RunResult run_services_script();

}  // namespace platform
