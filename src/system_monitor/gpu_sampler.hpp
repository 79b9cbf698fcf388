#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sysmon {

// Runs a program by bare name and answers its output; "" when it cannot start.
using ProgramRunner = std::function<std::string(std::string_view program, const std::vector<std::string>& args)>;

struct GpuSources {
    ProgramRunner run;                       // run_hidden when empty
    std::function<std::int64_t()> unix_now;  // the system clock when empty
};

// One GPU sample: the NVIDIA records and process figures of nvidia-smi (pmon only when it
// listed a GPU), then the counters of every other adapter, stamped with the time in seconds.
nlohmann::json sample_gpus(std::uint64_t total_memory, const GpuSources& sources = {});

}  // namespace sysmon
