#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace sysmon {

// The two nvidia-smi runs of a GPU sample.
std::vector<std::string> nvidia_query_args();
std::vector<std::string> nvidia_pmon_args();

// One GPU record per line of the query output that has at least 8 fields, in line order.
nlohmann::json nvidia_records(std::string_view query_output);

// Folds the SM figures of a pmon output into the process map (pid text → %), keeping the
// larger figure of a process that runs on several GPUs.
void add_pmon_figures(std::string_view pmon_output, nlohmann::json& procs);

// A process id of program output: decimal digits with an optional leading "+", 32 bits.
std::optional<std::uint32_t> parse_process_id(std::string_view text);

}  // namespace sysmon
