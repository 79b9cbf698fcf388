#include "platform/linux/gpu_counters_stand_in.hpp"

#include "base/json_text.hpp"
#include "platform/linux/drm_counters.hpp"

#include <chrono>
#include <mutex>

namespace platform {

RunResult run_gpu_counters_script() {
    static std::mutex lock;
    static DrmCounters counters("/");
    const std::lock_guard guard(lock);
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return RunResult{0, base::to_json_text(counters.sample(static_cast<std::uint64_t>(now.count()))), "", false};
}

}  // namespace platform
