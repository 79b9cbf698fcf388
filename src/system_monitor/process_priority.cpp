/*
 * Changes the priority of one process after two checks: the app gate, then the ids that must not
 * be touched. The page's word is mapped to a platform class only after both have passed.
 */
#include "system_monitor/process_priority.hpp"

#include "base/expected.hpp"
#include "platform/own_threads.hpp"
#include "platform/process_control.hpp"
#include "system_monitor/panel_gate.hpp"

namespace sysmon {

platform::PriorityClass priority_class(std::string_view level) {
    using enum platform::PriorityClass;
    // Words are compared exactly, so "High" with a capital falls through to normal.
    if (level == "low" || level == "efficiency") {
        return idle;
    }
    if (level == "below") {
        return below_normal;
    }
    if (level == "above") {
        return above_normal;
    }
    if (level == "high") {
        return high;
    }
    return normal;
}

std::expected<nlohmann::json, std::string> sysmon_priority(std::uint32_t pid, std::string_view level,
                                                           std::uint32_t self, std::string_view panel_start_url) {
    if (auto gate = context::require_panel_app(kPanelApp, panel_start_url); !gate) {
        return base::error_of(gate);
    }
    // A thread id of the shell renices the shell as surely as its process id does.
    if (pid < 5 || pid == self || platform::is_own_thread(pid)) {
        return std::unexpected("not allowed");
    }
    // A true result of set_priority means failure; its detail is replaced by one fixed text.
    if (platform::set_priority(pid, priority_class(level))) {
        return std::unexpected(std::string(kPriorityRefused));
    }
    // Success carries no data and becomes JSON null.
    return nullptr;
}

}  // namespace sysmon
