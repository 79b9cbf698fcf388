#pragma once

#include "base/guarded.hpp"
#include "system_monitor/machine_state.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <mutex>
#include <string>

namespace sysmon {

// The latest GPU sample, filled by a sampler thread that the first request starts and that
// runs until the process ends. A request only copies the value, so it never waits for a
// program that the sampler runs.
class GpuCache {
public:
    using Sampler = std::function<nlohmann::json(std::uint64_t total_memory)>;

    GpuCache(Sampler sampler, std::chrono::milliseconds interval);

    // Starts the sampler once, with the memory figure of the first call, then answers a copy.
    // A sampler thread that cannot start is tried again by the next call.
    nlohmann::json read(std::uint64_t total_memory);

    base::Guarded<nlohmann::json>& value() { return value_; }

private:
    [[noreturn]] void run(std::uint64_t total_memory);

    Sampler sampler_;
    std::chrono::milliseconds interval_;
    std::once_flag started_;
    base::Guarded<nlohmann::json> value_;
};

// The process-wide cache, sampling every 2.5 s.
GpuCache& gpu_cache();

std::expected<nlohmann::json, std::string> sysmon_gpus(MachineState& state, GpuCache& cache = gpu_cache());

}  // namespace sysmon
