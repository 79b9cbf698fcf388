/*
 * Turns the text of files under /proc, /sys and /etc into CPU, memory, load, uptime and system
 * figures. The parse functions and os_release_value work on text alone, while the read functions
 * build a path below root, load the file and pass its text on, so a folder tree laid out like the
 * real one can be read in its place. Results hold no state between calls. Single figures come back
 * empty when their file cannot be read or its key field is unusable, while the CPU facts and
 * system facts keep whatever could be found. read_cpu_facts takes a list of CPU numbers, such as
 * the one parse_proc_stat collects, and answers in the same order.
 */
#include "platform/system_figures.hpp"

#include "base/ascii.hpp"
#include "base/lines.hpp"
#include "platform/linux/text_fields.hpp"
#include "platform/linux/text_file.hpp"

#include <sys/utsname.h>
#include <unistd.h>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

namespace platform {
namespace {

using base::for_each_line;
using linux_files::read_number;

// Only blanks and tabs separate fields here, so a line end would stay part of a token. Callers
// pass a single line, or take only fields that come before the last one of a line.
std::string_view next_token(std::string_view& text) {
    return linux_files::next_token(text, " \t");
}

// The parsed contents of one file; nothing when it cannot be read.
template <class Parse>
auto read_parsed(const std::string& path, Parse&& parse) -> decltype(parse(std::string_view())) {
    // An unreadable file and a text that parse rejects both end as an empty optional, so the
    // caller cannot tell them apart from the answer.
    const auto text = linux_files::read_text(path);
    if (!text) {
        return std::nullopt;
    }
    return parse(*text);
}

// A count too large for 64 bits once multiplied becomes the largest value instead of wrapping to a
// small one; 16 KiB gives 16384.
std::uint64_t saturating_kib(std::uint64_t kib) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    return kib > kMax / 1024 ? kMax : kib * 1024;
}

// The view is taken by value, so the caller's own view of the line does not move. For "10 2 3 80
// 5" the total is 100 and the idle part 85.
std::optional<CpuTicks> parse_cpu_ticks(std::string_view fields) {
    // user nice system idle iowait irq softirq steal; guest time is already inside user and nice.
    std::uint64_t values[8] = {};
    std::size_t count = 0;
    for (; count < 8; ++count) {
        const auto token = next_token(fields);
        if (token.empty()) {
            break;
        }
        // One malformed field discards the whole line, since a total without it would distort
        // every share worked out from it.
        if (!read_number(token, values[count])) {
            return std::nullopt;
        }
    }
    // Idle is the fourth field, so a shorter line has no usable idle time. Later fields may be
    // absent and then count as the zeros they started as.
    if (count < 4) {
        return std::nullopt;
    }
    CpuTicks ticks;
    for (std::size_t i = 0; i < count; ++i) {
        ticks.total += values[i];
    }
    // Time spent waiting for I/O counts as idle, not as work.
    ticks.idle = values[3] + values[4];
    return ticks;
}

// A root of "/" makes the path start with two slashes, which Linux resolves like one.
std::optional<std::string> read_kernel_value(const std::string& root, const char* name) {
    return linux_files::read_line(root + "/proc/sys/kernel/" + name);
}

}  // namespace

// Only the summary line "cpu" is required. Damaged lines for single CPUs are left out, and a
// missing btime leaves the boot time at its default.
std::optional<ProcStat> parse_proc_stat(std::string_view text) {
    ProcStat stat;
    bool have_all = false;
    for_each_line(text, [&](std::string_view line) {
        std::string_view rest = line;
        const auto key = next_token(rest);
        if (key == "cpu") {
            if (const auto ticks = parse_cpu_ticks(rest)) {
                stat.all = *ticks;
                have_all = true;
            }
        } else if (key.starts_with("cpu")) {
            // "cpu12" gives number 12. Number and ticks are appended together or not at all, so
            // the same index in both vectors means the same CPU, even where offline CPUs leave
            // gaps in the numbers.
            std::uint32_t number = 0;
            const auto ticks = parse_cpu_ticks(rest);
            if (read_number(key.substr(3), number) && ticks) {
                stat.cpu_numbers.push_back(number);
                stat.cpus.push_back(*ticks);
            }
        } else if (key == "btime") {
            std::uint64_t boot = 0;
            if (read_number(next_token(rest), boot)) {
                stat.boot_time = boot;
            }
        }
    });
    if (!have_all) {
        return std::nullopt;
    }
    return stat;
}

// Collects the raw KiB counts first and combines them after the last line, so the order of the
// lines does not matter. Without MemTotal there is no answer; other missing counts fall back.
std::optional<MemoryFigures> parse_meminfo(std::string_view text) {
    std::optional<std::uint64_t> total, available, free, swap_total, swap_free;
    for_each_line(text, [&](std::string_view line) {
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) {
            return;
        }
        const auto key = line.substr(0, colon);
        std::string_view rest = line.substr(colon + 1);
        std::uint64_t kib = 0;
        // Only the number is taken; a unit after it stays unread. Lines without a leading number
        // are skipped.
        if (!read_number(next_token(rest), kib)) {
            return;
        }
        if (key == "MemTotal") {
            total = kib;
        } else if (key == "MemAvailable") {
            available = kib;
        } else if (key == "MemFree") {
            free = kib;
        } else if (key == "SwapTotal") {
            swap_total = kib;
        } else if (key == "SwapFree") {
            swap_free = kib;
        }
    });
    if (!total) {
        return std::nullopt;
    }
    MemoryFigures figures;
    figures.total = saturating_kib(*total);
    // Without MemAvailable the free memory stands in, which is a lower figure as it leaves out
    // reclaimable caches; without either it is 0.
    figures.available = saturating_kib(available.value_or(free.value_or(0)));
    figures.swap_total = saturating_kib(swap_total.value_or(0));
    const std::uint64_t swap_free_bytes = saturating_kib(swap_free.value_or(0));
    // Unsigned subtraction would wrap to a huge value if free swap exceeded the total, so that
    // case gives 0.
    figures.swap_used = figures.swap_total > swap_free_bytes ? figures.swap_total - swap_free_bytes : 0;
    return figures;
}

std::optional<std::array<double, 3>> parse_loadavg(std::string_view text) {
    std::array<double, 3> load{};
    for (double& value : load) {
        const auto token = next_token(text);
        if (!read_number(token, value)) {
            return std::nullopt;
        }
    }
    return load;
}

std::optional<double> parse_uptime(std::string_view text) {
    double seconds = 0;
    // std::from_chars also accepts "inf" and "nan", so a successful read alone does not prove a
    // usable number.
    if (!read_number(next_token(text), seconds) || !std::isfinite(seconds) || seconds < 0) {
        return std::nullopt;
    }
    return seconds;
}

// Answers the value of the first line that sets key, with its quotes removed; later lines with the
// same key are ignored.
std::optional<std::string> os_release_value(std::string_view text, std::string_view key) {
    std::optional<std::string> found;
    for_each_line(text, [&](std::string_view line) {
        line = base::trim_ascii_space(line);
        // The character after the key must be "=", so asking for VERSION does not match
        // VERSION_ID. The size check comes first and keeps that index inside the line.
        if (found || !line.starts_with(key) || line.size() <= key.size() || line[key.size()] != '=') {
            return;
        }
        std::string_view value = line.substr(key.size() + 1);
        std::string out;
        if (!value.empty() && (value.front() == '"' || value.front() == '\'')) {
            const char quote = value.front();
            value.remove_prefix(1);
            // A backslash makes the next character literal only within double quotes; single
            // quotes keep it as it is. The value ends at the closing quote, or at the end of the
            // line if there is none.
            for (std::size_t i = 0; i < value.size() && value[i] != quote; ++i) {
                if (quote == '"' && value[i] == '\\' && i + 1 < value.size()) {
                    ++i;
                }
                out.push_back(value[i]);
            }
        } else {
            out = std::string(value);
        }
        found = std::move(out);
    });
    return found;
}

// The answer is indexed by processor number, not by order of appearance: blocks for 0 and 2 give
// three entries, with entry 1 left at its defaults.
std::vector<CpuFacts> parse_cpuinfo(std::string_view text) {
    std::vector<CpuFacts> cpus;
    std::string machine_brand;
    bool in_processor = false;
    std::size_t current = 0;
    for_each_line(text, [&](std::string_view line) {
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) {
            return;
        }
        const auto key = base::trim_ascii_space(line.substr(0, colon));
        const auto value = base::trim_ascii_space(line.substr(colon + 1));
        if (key == "processor") {
            std::uint32_t number = 0;
            // After an unreadable number the lines of that block are ignored until the next
            // "processor" line, so they are not credited to the previous CPU.
            in_processor = read_number(value, number);
            // A processor number far beyond any real machine is a damaged file, not a CPU.
            in_processor = in_processor && number < 65536;
            if (in_processor) {
                // Growing only when needed keeps facts already stored when blocks come out of
                // order. The bound above also limits how far one line can make this vector grow.
                if (cpus.size() <= number) {
                    cpus.resize(number + 1);
                }
                current = number;
            }
            return;
        }
        if (key == "model name" || key == "cpu model") {
            if (in_processor && cpus[current].brand.empty()) {
                cpus[current].brand = std::string(value);
            }
        } else if (key == "Hardware" || key == "Model") {
            machine_brand = std::string(value);
        } else if (key == "cpu MHz" && in_processor) {
            double mhz = 0;
            // The range is checked before the cast, as converting a double that does not fit the
            // integer type is undefined. The fraction is dropped: 2399.998 becomes 2399.
            if (read_number(value, mhz) && std::isfinite(mhz) && mhz >= 0 && mhz < 1e12) {
                cpus[current].mhz = static_cast<std::uint64_t>(mhz);
            }
        }
    });
    // Some machines name the board once after the processor blocks instead of each processor.
    for (auto& cpu : cpus) {
        if (cpu.brand.empty()) {
            cpu.brand = machine_brand;
        }
    }
    return cpus;
}

std::optional<ProcStat> read_proc_stat(const std::string& root) {
    return read_parsed(root + "/proc/stat", parse_proc_stat);
}

// Answers exactly one entry for each number asked for, in the same order, even when /proc/cpuinfo
// is unreadable or lacks that CPU.
std::vector<CpuFacts> read_cpu_facts(const std::string& root, const std::vector<std::uint32_t>& cpu_numbers) {
    const auto cpuinfo = linux_files::read_text(root + "/proc/cpuinfo");
    const std::vector<CpuFacts> from_cpuinfo = cpuinfo ? parse_cpuinfo(*cpuinfo) : std::vector<CpuFacts>{};
    std::vector<CpuFacts> facts;
    facts.reserve(cpu_numbers.size());
    for (const std::uint32_t number : cpu_numbers) {
        CpuFacts cpu = number < from_cpuinfo.size() ? from_cpuinfo[number] : CpuFacts{};
        // A CPU without a brand of its own borrows that of the first entry.
        if (cpu.brand.empty() && !from_cpuinfo.empty()) {
            cpu.brand = from_cpuinfo.front().brand;
        }
        const auto khz = linux_files::read_integer(root + "/sys/devices/system/cpu/cpu" + std::to_string(number) +
                                                   "/cpufreq/scaling_cur_freq");
        // The cpufreq value is in kHz and replaces the one from /proc/cpuinfo: 2400000 becomes
        // 2400 MHz.
        if (khz && *khz > 0) {
            cpu.mhz = static_cast<std::uint64_t>(*khz) / 1000;
        }
        facts.push_back(std::move(cpu));
    }
    return facts;
}

std::optional<MemoryFigures> read_memory(const std::string& root) {
    return read_parsed(root + "/proc/meminfo", parse_meminfo);
}

std::optional<std::array<double, 3>> read_load(const std::string& root) {
    return read_parsed(root + "/proc/loadavg", parse_loadavg);
}

std::optional<double> read_uptime(const std::string& root) {
    return read_parsed(root + "/proc/uptime", parse_uptime);
}

// Passes on the kernel's range list as text, such as "0-3", without expanding it.
std::optional<std::string> read_online_cpus(const std::string& root) {
    return linux_files::read_line(root + "/sys/devices/system/cpu/online");
}

// Counts distinct pairs of package and core id. Two hardware threads of one core share a pair and
// count once, while core 0 of two packages counts twice.
std::optional<std::uint64_t> read_physical_cores(const std::string& root) {
    const std::string base = root + "/sys/devices/system/cpu";
    std::set<std::pair<long long, long long>> cores;
    for (const auto& name : linux_files::folder_entries(base)) {
        std::uint32_t number = 0;
        // The number check also drops neighbours such as "cpufreq" and "cpuidle".
        if (!name.starts_with("cpu") || !read_number(std::string_view(name).substr(3), number)) {
            continue;
        }
        const std::string cpu = base + "/" + name;
        // A CPU that cannot be switched off often has no "online" file, so a missing one means
        // online.
        if (linux_files::read_integer(cpu + "/online").value_or(1) == 0) {
            continue;
        }
        const auto package = linux_files::read_integer(cpu + "/topology/physical_package_id");
        const auto core = linux_files::read_integer(cpu + "/topology/core_id");
        if (package && core) {
            cores.emplace(*package, *core);
        }
    }
    // With no topology readable the count is unknown, which is not the same as zero cores.
    if (cores.empty()) {
        return std::nullopt;
    }
    return cores.size();
}

OsFacts read_os_facts(const std::string& root) {
    OsFacts facts;
    auto release = linux_files::read_text(root + "/etc/os-release");
    if (!release) {
        // /etc/os-release takes precedence; the copy under /usr/lib is tried only when the first
        // cannot be read.
        release = linux_files::read_text(root + "/usr/lib/os-release");
    }
    if (release) {
        facts.name = os_release_value(*release, "NAME");
        facts.pretty_name = os_release_value(*release, "PRETTY_NAME");
        facts.version_id = os_release_value(*release, "VERSION_ID");
    }
    facts.kernel_release = read_kernel_value(root, "osrelease");
    facts.host = read_kernel_value(root, "hostname");
    facts.machine = read_kernel_value(root, "arch");
    // uname describes the running machine, so it may fill the gap only when root is the real file
    // system.
    if (!facts.machine && root == "/") {
        utsname names{};
        if (::uname(&names) == 0) {
            facts.machine = names.machine;
        }
    }
    return facts;
}

std::uint64_t clock_ticks_per_second() {
    const long ticks = ::sysconf(_SC_CLK_TCK);
    // sysconf answers -1 on failure; the fallback keeps callers from dividing by a zero or
    // negative rate.
    return ticks > 0 ? static_cast<std::uint64_t>(ticks) : 100;
}

std::uint64_t page_size() {
    const long size = ::sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<std::uint64_t>(size) : 4096;
}

}  // namespace platform
