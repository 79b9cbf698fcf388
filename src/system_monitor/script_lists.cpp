#include "system_monitor/script_lists.hpp"

#include "base/expected.hpp"
#include "platform/windows_scripts.hpp"
#include "system_monitor/panel_gate.hpp"
#include "system_monitor/run_hidden.hpp"
#include "system_monitor/script_json.hpp"

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace sysmon {
namespace {

nlohmann::json run_script(std::initializer_list<std::string_view> switches, std::string_view script) {
    std::vector<std::string> args(switches.begin(), switches.end());
    args.emplace_back(script);
    return parse_script_json(run_hidden("powershell", args));
}

[[nodiscard]] std::expected<nlohmann::json, std::string> gated_list(const char* key,
                                                                    std::initializer_list<std::string_view> switches,
                                                                    std::string_view script) {
    if (auto gate = require_system_monitor_app(); !gate) {
        return base::error_of(gate);
    }
    return nlohmann::json{{key, run_script(switches, script)}};
}

nlohmann::json low_bits(const nlohmann::json& number) {
    return static_cast<std::uint32_t>(number.get<std::uint64_t>());
}

}  // namespace

std::expected<nlohmann::json, std::string> sysmon_services() {
    return gated_list("services", {"-NoProfile", "-Command"}, platform::kServicesScript);
}

std::expected<nlohmann::json, std::string> sysmon_startup() {
    return gated_list("startup", {"-NoProfile", "-Command"}, platform::kStartupScript);
}

std::expected<nlohmann::json, std::string> sysmon_app_windows() {
    if (auto gate = require_system_monitor_app(); !gate) {
        return base::error_of(gate);
    }
    const auto value = run_script({"-NoProfile", "-NonInteractive", "-Command"}, platform::kAppWindowsScript);
    return nlohmann::json{{"pids", window_pids(value)}};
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
