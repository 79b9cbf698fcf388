/*
 * Checks how one GPU sample is put together from the programs it runs: nvidia-smi's query, its
 * pmon table when the query found a GPU, and the PowerShell counters. Programs are reached through
 * GpuSources::run, which a test can replace by a lambda; with the default sources a recorded
 * script on PATH answers instead. A program that fails or hangs contributes empty text, so a
 * sample still comes out.
 */
#include "system_monitor/gpu_sampler.hpp"

#include "base/utf8.hpp"
#include "platform/spawn.hpp"
#include "platform/windows_scripts.hpp"
#include "support/path_script.hpp"
#include "system_monitor/gpu_nvidia.hpp"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

TEST(SampleGpus, WithoutNvidiaGpusPmonNeverRuns) {
    std::vector<std::string> runs;
    sysmon::GpuSources sources;
    // Answers in place of the programs and notes the first argument of each run. PowerShell gets
    // one engine row as a plain object instead of an array, and nvidia-smi gets empty text, which
    // means no GPU.
    sources.run = [&](std::string_view program, const std::vector<std::string>& args) -> std::string {
        runs.push_back(std::string(program) + " " + args.front());
        if (program == "powershell") {
            return R"({"e":{"Name":"pid_9_luid_0000:00:02.0_phys_0_eng_0_engtype_3D","UtilizationPercentage":7},)"
                   R"("m":[],"v":[]})";
        }
        return "";
    };
    sources.unix_now = [] { return std::int64_t{1700000000}; };
    const auto sample = sysmon::sample_gpus(1024, sources);
    // The whole list is compared, so a pmon run would show up as a third entry. It also fixes the
    // order, nvidia-smi before PowerShell.
    EXPECT_EQ(runs, (std::vector<std::string>{
                        "nvidia-smi " + sysmon::nvidia_query_args().front(),
                        std::string(platform::kPowerShell) + " " + std::string(platform::kGpuCountersScript.front())}));
    EXPECT_EQ(sample["t"], 1700000000u);
    EXPECT_EQ(sample["procs"], (json{{"9", 7.0}}));
    ASSERT_EQ(sample["gpus"].size(), 1u);
    // Half of the 1024 bytes of machine memory passed in.
    EXPECT_EQ(sample["gpus"][0]["shared_total"], 512.0);
}

TEST(SampleGpus, ReadsARecordedNvidiaSmi) {
    // The script writes each argument followed by a bar to args.log beside itself, one line per
    // run, and then answers by its first argument: the process table for pmon, one GPU record for
    // the query.
    const test_support::PathScript nvidia_smi("nvidia-smi", R"(printf '%s|' "$@" >> "$(dirname "$0")/args.log"
echo >> "$(dirname "$0")/args.log"
case "$1" in
  pmon) printf '# gpu pid type sm\n    0   4321   C   61   3   -   -   train\n' ;;
  *) printf '0, Example GPU, 12, 300, 960, 48, 551.23, 00000000:01:00.0, 0, 3\n' ;;
esac)");
    const auto sample = sysmon::sample_gpus(0);
    ASSERT_EQ(sample["gpus"].size(), 1u);
    EXPECT_EQ(sample["gpus"][0]["id"], "nv0");
    EXPECT_EQ(sample["procs"], (json{{"4321", 61.0}}));
    // Two lines mean two runs, the query first and pmon after it, since pmon depends on a GPU
    // being found. The bars show where one argument ends, so a joined or split argument would
    // fail.
    EXPECT_EQ(nvidia_smi.read("args.log"),
              "--query-gpu=index,name,utilization.gpu,memory.used,memory.total,temperature.gpu,driver_version,"
              "pci.bus_id,utilization.encoder,utilization.decoder|--format=csv,noheader,nounits|\n"
              "pmon|-c|1|-s|u|\n");
}

TEST(SampleGpus, AHangingProgramIsStoppedAtItsTimeLimit) {
    const test_support::PathScript nvidia_smi("nvidia-smi", "sleep 60");
    sysmon::GpuSources sources;
    // Starts the programs for real but with a limit of 300 ms, far below the 60 s that the script
    // sleeps. A run without a result becomes empty text.
    sources.run = [](std::string_view program, const std::vector<std::string>& args) -> std::string {
        platform::RunOptions options;
        options.time_limit = std::chrono::milliseconds(300);
        const auto result = platform::run_and_wait(program, args, options);
        return result ? base::lossy_utf8(result->out) : std::string();
    };
    const auto sample = sysmon::sample_gpus(0, sources);
    // The program that was stopped leaves an empty list and an empty object, not null and not an
    // error.
    EXPECT_EQ(sample["gpus"], json::array());
    EXPECT_EQ(sample["procs"], json::object());
}

}  // namespace
