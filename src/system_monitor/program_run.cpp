#include "system_monitor/program_run.hpp"

#include "base/expected.hpp"
#include "platform/spawn.hpp"
#include "system_monitor/panel_gate.hpp"
#include "system_monitor/white_space.hpp"

namespace sysmon {

std::expected<nlohmann::json, std::string> sysmon_run(std::string_view cmd, std::string_view panel_start_url) {
    if (auto gate = context::require_panel_app(kPanelApp, panel_start_url); !gate) {
        return base::error_of(gate);
    }
    const std::string_view text = trim_white_space(cmd);
    if (text.empty()) {
        return std::unexpected("empty");
    }
    // Each argument reaches the program as one argument, so a path with blanks stays whole.
    // The run is not waited for; only a failure to start it is told.
    const auto started = platform::start_without_waiting("cmd", {"/c", "start", "", std::string(text)});
    if (!started) {
        return base::error_of(started);
    }
    return nullptr;
}

}  // namespace sysmon
