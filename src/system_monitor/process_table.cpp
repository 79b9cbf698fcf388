#include "system_monitor/process_table.hpp"

#include "base/utf8.hpp"
#include "platform/system_figures.hpp"

#include <utility>

namespace sysmon {
namespace {

// Reads one process into entry; false when the process ended while it was read.
bool read_process(const platform::ProcessDir& dir, const platform::ProcessStat& stat, bool first_sight,
                  ProcessEntry& entry) {
    if (!entry.exe && !entry.exe_settled) {
        entry.exe = dir.exe();
        if (!entry.exe) {
            if (dir.vanished()) {
                return false;
            }
            entry.exe_settled = stat.kernel_thread() || stat.state == 'Z';
        }
    }
    if (first_sight) {
        entry.uid = dir.owner_uid();
        if (!entry.uid && dir.vanished()) {
            return false;
        }
        const auto cmd = dir.command_line();
        if (!cmd && dir.vanished()) {
            return false;
        }
        entry.cmd = cmd ? base::lossy_utf8(*cmd) : std::string();
    }
    // Read last: when it succeeds the process was still there after every other figure.
    auto io = dir.io();
    if (!io && dir.vanished()) {
        return false;
    }
    entry.io_previous = first_sight ? platform::IoCounters{} : entry.io_current;
    entry.io_current = io.value_or(platform::IoCounters{});
    return true;
}

}  // namespace

void refresh_process_table(ProcessTable& table, const TableSources& sources, Clock::time_point now) {
    const double interval =
        table.refreshed_at ? std::chrono::duration<double>(now - *table.refreshed_at).count() : 0.0;
    const auto uptime = platform::read_uptime(sources.root);
    const double ticks_per_second = static_cast<double>(sources.clock_ticks);

    std::vector<ProcessEntry> previous = std::move(table.entries);
    std::vector<ProcessEntry> current;
    current.reserve(previous.size() + 16);
    auto known = previous.begin();

    for (const std::uint32_t pid : platform::list_process_ids(sources.root)) {
        const auto dir = platform::ProcessDir::open(sources.root, pid);
        if (!dir) {
            continue;
        }
        const auto stat = dir->stat();
        if (!stat) {
            continue;
        }
        while (known != previous.end() && known->pid < pid) {
            ++known;
        }
        const bool same_process =
            known != previous.end() && known->pid == pid && known->start_ticks == stat->start_ticks;
        ProcessEntry entry;
        if (same_process) {
            entry = std::move(*known);
        } else {
            entry.pid = pid;
            entry.start_ticks = stat->start_ticks;
        }
        const std::uint64_t ticks_before = entry.cpu_ticks;
        entry.ppid = stat->ppid;
        entry.name = stat->name;
        entry.state = stat->state;
        entry.cpu_ticks = stat->cpu_ticks;
        entry.vmem = stat->virtual_bytes;
        entry.mem = stat->resident_pages * sources.page_size;
        const std::uint64_t since_boot = stat->start_ticks / sources.clock_ticks;
        entry.start = sources.boot_time ? *sources.boot_time + since_boot : 0;
        const double running = uptime ? *uptime - static_cast<double>(stat->start_ticks) / ticks_per_second : 0.0;
        entry.run = running > 0 ? static_cast<std::uint64_t>(running) : 0;
        // A zero interval (two refreshes within one clock reading) counts as no use at all.
        if (same_process && interval > 0 && entry.cpu_ticks >= ticks_before) {
            const double seconds = static_cast<double>(entry.cpu_ticks - ticks_before) / ticks_per_second;
            entry.cpu_percent = static_cast<float>(seconds / interval * 100.0);
        } else {
            entry.cpu_percent = 0;
        }
        if (!read_process(*dir, *stat, !same_process, entry)) {
            continue;
        }
        current.push_back(std::move(entry));
    }
    table.entries = std::move(current);
    table.refreshed_at = now;
}

}  // namespace sysmon
