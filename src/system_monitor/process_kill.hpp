#pragma once

#include "system_monitor/machine_state.hpp"
#include "system_monitor/process_table.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sysmon {

inline constexpr std::string_view kCannotEnd = "this process cannot be ended";

// The target first, then with `tree` its descendants breadth-first in table order. No id
// enters twice, so a loop of parent links ends the walk, and the shell's own process never
// enters, so the processes that the shell started stay out too.
std::vector<std::uint32_t> kill_list(const ProcessTable& table, std::uint32_t pid, bool tree, std::uint32_t self);

// Ends one listed process; true when it ended.
using Signaller = std::function<bool(const ProcessEntry& entry)>;

// Ends the process, unless the id now names another process than the listed one: its start
// time under `root` must still be the one the refresh read.
bool end_listed_process(const std::string& root, const ProcessEntry& entry);

// Ends the process, or with `tree` the process and its descendants, deepest first, and answers
// {"asked": how many were listed, "ended": how many of them ended}. An empty signaller means
// end_listed_process.
[[nodiscard]] std::expected<nlohmann::json, std::string> sysmon_kill(
    MachineState& state, std::uint32_t pid, std::optional<bool> tree, const Signaller& signaller = {},
    std::string_view panel_start_url = context::panel_start_url());

}  // namespace sysmon
