/*
 * Binds the panel app checks of `context` to one app path, so callers pass just the start URL and,
 * on refusal, receive the error text from `context::require_panel_app`.
 */
#include "system_monitor/panel_gate.hpp"

#include "context/panel_gate.hpp"

namespace sysmon {

namespace {

constexpr std::string_view kAppPath = "app/system-monitor";

}  // namespace

bool names_system_monitor_app(std::string_view panel_start_url) {
    return context::names_panel_app(kAppPath, panel_start_url);
}

std::expected<void, std::string> require_system_monitor_app(std::string_view panel_start_url) {
    return context::require_panel_app(kAppPath, kGateRefusal, panel_start_url);
}

}  // namespace sysmon
