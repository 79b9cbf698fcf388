/*
 * Takes one GPU sample by running nvidia-smi and then the counters script, one after the other on
 * the calling thread. The nvidia records must be in the list before merge_gpu_counters() runs,
 * because it searches them for adapters to complete and appends the rest.
 */
#include "system_monitor/gpu_sampler.hpp"

#include "platform/windows_scripts.hpp"
#include "system_monitor/gpu_merge.hpp"
#include "system_monitor/gpu_nvidia.hpp"
#include "system_monitor/run_hidden.hpp"
#include "system_monitor/script_json.hpp"

#include <algorithm>

#include <chrono>

namespace sysmon {

nlohmann::json sample_gpus(std::uint64_t total_memory, const GpuSources& sources) {
    const ProgramRunner run = sources.run ? sources.run : ProgramRunner(run_hidden);
    // The output is a temporary that lives until the end of this statement, which is long enough
    // because the records copy their text.
    auto gpus = nvidia_records(run("nvidia-smi", nvidia_query_args()));
    auto procs = nlohmann::json::object();
    if (!gpus.empty()) {
        add_pmon_figures(run("nvidia-smi", nvidia_pmon_args()), procs);
    }
    const std::string output = run(platform::kPowerShell, platform::script_arguments(platform::kGpuCountersScript));
    merge_gpu_counters(parse_script_json(output), total_memory, gpus, procs);

    const std::int64_t now = sources.unix_now ? sources.unix_now()
                                              : std::chrono::duration_cast<std::chrono::seconds>(
                                                    std::chrono::system_clock::now().time_since_epoch())
                                                    .count();
    // A clock set before 1970 gives 0 here, where a plain cast would wrap to a huge number.
    return {{"gpus", std::move(gpus)},
            {"procs", std::move(procs)},
            {"t", static_cast<std::uint64_t>(std::max<std::int64_t>(now, 0))}};
}

}  // namespace sysmon
