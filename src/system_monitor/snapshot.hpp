#pragma once

#include "platform/system_figures.hpp"
#include "system_monitor/machine_state.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace sysmon {

// The body of sysmon_snapshot: refreshes CPU, memory, interface counters and free bytes,
// and answers the machine's figures.
[[nodiscard]] std::expected<nlohmann::json, std::string> build_snapshot(
    MachineState& state, std::string_view panel_start_url = context::panel_start_url());

// Bytes per second between two counter readings; a counter that went back gives 0, and a
// rate beyond the integer range saturates.
std::uint64_t per_second(std::uint64_t previous, std::uint64_t current, double seconds);
nlohmann::json network_record(const NetworkEntry& interface, double seconds);
bool is_virtual_interface(std::string_view name);
// The first CPU's frequency, else the CPUs' average, truncated.
std::uint64_t cpu_mhz(const CpuFigures& cpu);
// The processor architecture word of a kernel machine name; nothing for one without a word.
std::optional<std::string_view> arch_word(std::string_view machine);
nlohmann::json os_record(const platform::OsFacts& facts, std::optional<double> uptime, std::int64_t unix_now);

}  // namespace sysmon
