#include "system_monitor/panel_gate.hpp"

#include "context/app_config.hpp"

namespace sysmon {

bool names_system_monitor_app(std::string_view panel_start_url) {
    return panel_start_url.find("app/system-monitor") != std::string_view::npos;
}

std::expected<void, std::string> require_system_monitor_app() {
    return require_system_monitor_app(context::panel_start_url());
}

std::expected<void, std::string> require_system_monitor_app(std::string_view panel_start_url) {
    if (!names_system_monitor_app(panel_start_url)) {
        return std::unexpected(std::string(kGateRefusal));
    }
    return {};
}

}  // namespace sysmon
