#pragma once

#include "system_monitor/machine_state.hpp"

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

namespace sysmon {

// Account names by uid for one call: each uid is looked up once, whatever the process count.
class AccountNames {
public:
    explicit AccountNames(const std::function<std::optional<std::string>(std::uint32_t)>& lookup) : lookup_(lookup) {}
    const std::optional<std::string>& name(std::uint32_t uid);

private:
    const std::function<std::optional<std::string>(std::uint32_t)>& lookup_;
    std::unordered_map<std::uint32_t, std::optional<std::string>> names_;
};

// The body of sysmon_processes: refreshes the process table and answers every process, as
// text written already (base::dumped_json).
[[nodiscard]] std::expected<nlohmann::json, std::string> process_list(
    MachineState& state, std::string_view panel_start_url = context::panel_start_url());

// The table's records as a JSON array, byte for byte the dump of process_record's trees.
std::string process_records_text(ProcessTable& table, AccountNames& accounts, float logical_cpus);
// The tree form of one record.
nlohmann::json process_record(const ProcessEntry& process, AccountNames& accounts, float logical_cpus);
// The executable's file name where the kernel's 15-byte name cut it short, else the name.
std::string display_name(std::string_view name, const std::optional<std::string>& exe);
std::string_view status_word(char state);

}  // namespace sysmon
