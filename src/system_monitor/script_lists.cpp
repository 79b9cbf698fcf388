#include "system_monitor/script_lists.hpp"

#include "base/expected.hpp"
#include "platform/windows_scripts.hpp"
#include "system_monitor/panel_gate.hpp"
#include "system_monitor/run_hidden.hpp"
#include "system_monitor/script_json.hpp"

#include <cstdint>

namespace sysmon {
namespace {

nlohmann::json run_script(std::span<const std::string_view> script) {
    return parse_script_json(run_hidden(platform::kPowerShell, platform::script_arguments(script)));
}

[[nodiscard]] std::expected<nlohmann::json, std::string> gated_list(const char* key,
                                                                    std::span<const std::string_view> script,
                                                                    std::string_view panel_start_url) {
    if (auto gate = context::require_panel_app(kPanelApp, panel_start_url); !gate) {
        return base::error_of(gate);
    }
    return nlohmann::json{{key, run_script(script)}};
}

nlohmann::json low_bits(const nlohmann::json& number) {
    return static_cast<std::uint32_t>(number.get<std::uint64_t>());
}

}  // namespace

std::expected<nlohmann::json, std::string> sysmon_services(std::string_view panel_start_url) {
    return gated_list("services", platform::kServicesScript, panel_start_url);
}

std::expected<nlohmann::json, std::string> sysmon_startup(std::string_view panel_start_url) {
    return gated_list("startup", platform::kStartupScript, panel_start_url);
}

std::expected<nlohmann::json, std::string> sysmon_app_windows(std::string_view panel_start_url) {
    if (auto gate = context::require_panel_app(kPanelApp, panel_start_url); !gate) {
        return base::error_of(gate);
    }
    return nlohmann::json{{"pids", window_pids(run_script(platform::kAppWindowsScript))}};
}

nlohmann::json window_pids(const nlohmann::json& value) {
    auto pids = nlohmann::json::array();
    if (value.is_array()) {
        for (const auto& item : value) {
            // The parser keeps a non-negative integer without fraction or exponent as unsigned.
            if (item.is_number_unsigned()) {
                pids.push_back(low_bits(item));
            }
        }
    } else if (value.is_number()) {
        pids.push_back(value.is_number_unsigned() ? low_bits(value) : nlohmann::json(0));
    }
    return pids;
}

}  // namespace sysmon
