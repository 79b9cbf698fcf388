#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Cumulative ticks of one CPU line of /proc/stat.
struct CpuTicks {
    std::uint64_t total = 0;
    std::uint64_t idle = 0;
};

struct ProcStat {
    CpuTicks all;
    std::vector<CpuTicks> cpus;  // by CPU number; a CPU that is offline is absent from the file
    std::vector<std::uint32_t> cpu_numbers;
    std::optional<std::uint64_t> boot_time;  // Unix seconds
};

struct CpuFacts {
    std::string brand;
    std::uint64_t mhz = 0;
};

struct MemoryFigures {
    std::uint64_t total = 0;
    std::uint64_t available = 0;
    std::uint64_t swap_total = 0;
    std::uint64_t swap_used = 0;
};

struct OsFacts {
    std::optional<std::string> name;  // os-release NAME
    std::optional<std::string> pretty_name;
    std::optional<std::string> version_id;
    std::optional<std::string> kernel_release;
    std::optional<std::string> machine;
    std::optional<std::string> host;  // raw bytes
};

std::optional<ProcStat> parse_proc_stat(std::string_view text);
std::optional<MemoryFigures> parse_meminfo(std::string_view text);
std::optional<std::array<double, 3>> parse_loadavg(std::string_view text);
std::optional<double> parse_uptime(std::string_view text);
// One value of an os-release file, with its shell quoting undone.
std::optional<std::string> os_release_value(std::string_view text, std::string_view key);
// Brand and "cpu MHz" per processor number of /proc/cpuinfo.
std::vector<CpuFacts> parse_cpuinfo(std::string_view text);

std::optional<ProcStat> read_proc_stat(const std::string& root);
// Read once: brand and frequency of each listed CPU (cpufreq first, then cpuinfo).
std::vector<CpuFacts> read_cpu_facts(const std::string& root, const std::vector<std::uint32_t>& cpu_numbers);
std::optional<MemoryFigures> read_memory(const std::string& root);
std::optional<std::array<double, 3>> read_load(const std::string& root);
std::optional<double> read_uptime(const std::string& root);
// The kernel's list of online CPUs ("0-3,5"), which changes only when a CPU goes on or off line.
std::optional<std::string> read_online_cpus(const std::string& root);
// Distinct (package, core) pairs over the online CPUs.
std::optional<std::uint64_t> read_physical_cores(const std::string& root);
OsFacts read_os_facts(const std::string& root);

std::uint64_t clock_ticks_per_second();
std::uint64_t page_size();

}  // namespace platform
