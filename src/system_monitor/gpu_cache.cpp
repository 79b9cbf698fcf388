/*
 * Answers GPU requests from a stored value that a detached thread refreshes. read() notes the time
 * of the request and starts the thread when none runs; run() then samples, stores and sleeps in
 * turn until requests have stayed away longer than idle_stop_. run_mutex_ guards the thread's
 * bookkeeping and value_ has a lock of its own.
 */
#include "system_monitor/gpu_cache.hpp"

#include "base/expected.hpp"
#include "base/thread_start.hpp"
#include "system_monitor/gpu_sampler.hpp"
#include "system_monitor/panel_gate.hpp"

#include <exception>
#include <system_error>
#include <thread>

namespace sysmon {

GpuCache::GpuCache(Sampler sampler, std::chrono::milliseconds interval, std::chrono::milliseconds idle_stop)
    : sampler_(std::move(sampler)),
      interval_(interval),
      idle_stop_(idle_stop),
      value_(nlohmann::json{{"gpus", nlohmann::json::array()}, {"procs", nlohmann::json::object()}}) {}

nlohmann::json GpuCache::read(std::uint64_t total_memory) {
    {
        const std::lock_guard guard(run_mutex_);
        last_request_ = std::chrono::steady_clock::now();
        if (!memory_known_) {
            memory_known_ = true;
            total_memory_ = total_memory;
        }
        if (!running_) {
            // When it cannot start it is still not running, so the next request tries again.
            running_ = base::start_detached_thread([this] { run(); }).has_value();
        }
    }
    auto locked = value_.lock();
    if (!locked) {
        return {{"gpus", nlohmann::json::array()}};
    }
    return **locked;
}

bool GpuCache::sampling() const {
    const std::lock_guard guard(run_mutex_);
    return running_;
}

void GpuCache::run() {
    for (;;) {
        std::uint64_t total_memory = 0;
        {
            const std::lock_guard guard(run_mutex_);
            if (std::chrono::steady_clock::now() - last_request_ > idle_stop_) {
                // Deciding to stop and clearing running_ happen under one hold of run_mutex_. A
                // read() therefore either comes first and keeps the thread alive, or comes after
                // and starts a new one.
                running_ = false;
                return;
            }
            total_memory = total_memory_;
        }
        // A sample that fails is dropped; the thread must outlive it.
        try {
            // The sampler runs with neither lock held, so a slow program delays the next value but
            // no read().
            auto sample = sampler_(total_memory);
            if (auto locked = value_.lock()) {
                **locked = std::move(sample);
            }
        } catch (const std::exception&) {
        }
        std::this_thread::sleep_for(interval_);
    }
}

GpuCache& gpu_cache() {
    // Never destroyed: the sampler thread uses it until the process ends.
    static auto* cache = new GpuCache([](std::uint64_t total_memory) { return sample_gpus(total_memory); },
                                      std::chrono::milliseconds(2500));
    return *cache;
}

std::expected<nlohmann::json, std::string> sysmon_gpus(MachineState& state, GpuCache& cache,
                                                       std::string_view panel_start_url) {
    if (auto gate = context::require_panel_app(kPanelApp, panel_start_url); !gate) {
        return base::error_of(gate);
    }
    std::uint64_t total_memory = 0;
    // The machine lock ends with this if, so it is not held while the cache is read. If it cannot
    // be taken, the total stays 0.
    if (auto machine = state.guarded.lock()) {
        total_memory = (*machine)->system.memory.total;
    }
    return cache.read(total_memory);
}

}  // namespace sysmon
