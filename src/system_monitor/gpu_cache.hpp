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

// The latest GPU sample, filled by a sampler thread that a request starts. A request only
// copies the value, so it never waits for a program that the sampler runs. The sampler stops
// once no request came for a while (a paused or hidden page), keeping its last sample, and the
// next request starts it again.
class GpuCache {
public:
    using Sampler = std::function<nlohmann::json(std::uint64_t total_memory)>;

    GpuCache(Sampler sampler, std::chrono::milliseconds interval,
             std::chrono::milliseconds idle_stop = std::chrono::seconds(30));

    // Starts the sampler when it is not running, with the memory figure of the first call,
    // then answers a copy. A sampler thread that cannot start is tried again by the next call.
    nlohmann::json read(std::uint64_t total_memory);

    base::Guarded<nlohmann::json>& value() { return value_; }
    bool sampling() const;

private:
    void run();

    Sampler sampler_;
    std::chrono::milliseconds interval_;
    std::chrono::milliseconds idle_stop_;
    mutable std::mutex run_mutex_;
    bool running_ = false;
    std::uint64_t total_memory_ = 0;
    bool memory_known_ = false;
    std::chrono::steady_clock::time_point last_request_;
    base::Guarded<nlohmann::json> value_;
};

// The process-wide cache, sampling every 2.5 s.
GpuCache& gpu_cache();

[[nodiscard]] std::expected<nlohmann::json, std::string> sysmon_gpus(
    MachineState& state, GpuCache& cache = gpu_cache(), std::string_view panel_start_url = context::panel_start_url());

}  // namespace sysmon
