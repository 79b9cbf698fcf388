#pragma once

#include "context/app_config.hpp"
#include "platform/process_control.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace sysmon {

inline constexpr std::string_view kPriorityRefused = "could not change the priority (more rights needed)";

// The priority class of a page's level word; an unknown word, "normal" included, is normal.
platform::PriorityClass priority_class(std::string_view level);

// Sets the priority class of a process. `self` is the shell's own
// id, which is refused like the ids below 5 and the ids of the shell's other threads.
[[nodiscard]] std::expected<nlohmann::json, std::string> sysmon_priority(
    std::uint32_t pid, std::string_view level, std::uint32_t self,
    std::string_view panel_start_url = context::panel_start_url());

}  // namespace sysmon
