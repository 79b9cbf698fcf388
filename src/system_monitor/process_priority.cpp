#include "system_monitor/process_priority.hpp"

#include "base/expected.hpp"
#include "base/utf8.hpp"
#include "platform/own_threads.hpp"
#include "platform/spawn.hpp"
#include "platform/windows_scripts.hpp"
#include "system_monitor/panel_gate.hpp"

namespace sysmon {

std::string_view priority_class(std::string_view level) {
    if (level == "low" || level == "efficiency") {
        return "Idle";
    }
    if (level == "below") {
        return "BelowNormal";
    }
    if (level == "above") {
        return "AboveNormal";
    }
    if (level == "high") {
        return "High";
    }
    return "Normal";
}

std::expected<nlohmann::json, std::string> sysmon_priority(std::uint32_t pid, std::string_view level,
                                                           std::uint32_t self) {
    if (auto gate = require_system_monitor_app(); !gate) {
        return base::error_of(gate);
    }
    // A thread id of the shell renices the shell as surely as its process id does.
    if (pid < 5 || pid == self || platform::is_own_thread(pid)) {
        return std::unexpected("not allowed");
    }
    const auto result = platform::run_and_wait("powershell", {"-NoProfile", "-NonInteractive", "-Command",
                                                              platform::priority_script(pid, priority_class(level))});
    if (!result) {
        return base::error_of(result);
    }
    if (base::lossy_utf8(result->out).find("ok") == std::string::npos) {
        return std::unexpected(std::string(kPriorityRefused));
    }
    return nullptr;
}

}  // namespace sysmon
