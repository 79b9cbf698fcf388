#include "system_monitor/process_table.hpp"

#include "base/utf8.hpp"
#include "platform/system_figures.hpp"

#include <algorithm>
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

// What one refresh shares between its readers; each process needs only its own slot.
struct RefreshContext {
    const TableSources& sources;
    std::optional<double> uptime;
    double interval = 0;
};

// Reads one id into its slot: the previous entry when the id is still the same process, else
// a fresh one. The slot is left empty when the process is gone.
void refresh_one(const RefreshContext& context, const platform::ProcFolder& proc, std::uint32_t pid,
                 ProcessEntry* known, std::optional<ProcessEntry>& slot) {
    const auto dir = platform::ProcessDir::open(proc, pid);
    if (!dir) {
        return;
    }
    const auto stat = dir->stat();
    if (!stat) {
        return;
    }
    const TableSources& sources = context.sources;
    const double ticks_per_second = static_cast<double>(sources.clock_ticks);
    const bool same_process = known != nullptr && known->start_ticks == stat->start_ticks;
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
    const double running =
        context.uptime ? *context.uptime - static_cast<double>(stat->start_ticks) / ticks_per_second : 0.0;
    entry.run = running > 0 ? static_cast<std::uint64_t>(running) : 0;
    // A zero interval (two refreshes within one clock reading) counts as no use at all.
    if (same_process && context.interval > 0 && entry.cpu_ticks >= ticks_before) {
        const double seconds = static_cast<double>(entry.cpu_ticks - ticks_before) / ticks_per_second;
        entry.cpu_percent = static_cast<float>(seconds / context.interval * 100.0);
    } else {
        entry.cpu_percent = 0;
    }
    if (read_process(*dir, *stat, !same_process, entry)) {
        slot = std::move(entry);
    }
}

}  // namespace

void refresh_process_table(ProcessTable& table, const TableSources& sources, Clock::time_point now) {
    const auto proc = platform::ProcFolder::open(sources.root);
    if (!proc) {
        table.entries.clear();
        table.refreshed_at = now;
        return;
    }
    const std::vector<std::uint32_t> pids = proc->process_ids();
    const RefreshContext context{
        sources, platform::read_uptime(sources.root),
        table.refreshed_at ? std::chrono::duration<double>(now - *table.refreshed_at).count() : 0.0};

    // Each id is paired with its previous entry first, so the readers share nothing but
    // what they only read.
    std::vector<ProcessEntry> previous = std::move(table.entries);
    std::vector<ProcessEntry*> known(pids.size(), nullptr);
    auto next_known = previous.begin();
    for (std::size_t i = 0; i < pids.size(); ++i) {
        while (next_known != previous.end() && next_known->pid < pids[i]) {
            ++next_known;
        }
        if (next_known != previous.end() && next_known->pid == pids[i]) {
            known[i] = &*next_known;
        }
    }

    std::vector<std::optional<ProcessEntry>> slots(pids.size());
    const std::size_t chunk = std::max<std::size_t>(table.parallel_chunk, 1);
    // Each job opens the folder for itself, as a helper of the pool has descriptors of its own.
    const auto read_chunk = [&](std::size_t index) {
        const auto folder = platform::ProcFolder::open(sources.root);
        if (!folder) {
            return;
        }
        const std::size_t end = std::min(pids.size(), (index + 1) * chunk);
        for (std::size_t i = index * chunk; i < end; ++i) {
            refresh_one(context, *folder, pids[i], known[i], slots[i]);
        }
    };
    const std::size_t chunks = (pids.size() + chunk - 1) / chunk;
    if (chunks > 1 && !table.pool) {
        table.pool = std::make_unique<ReadPool>();
    }
    if (chunks > 1 && table.pool->helpers() > 0) {
        table.pool->run(chunks, read_chunk);
    } else {
        for (std::size_t index = 0; index < chunks; ++index) {
            read_chunk(index);
        }
    }

    std::vector<ProcessEntry> current;
    current.reserve(pids.size());
    for (auto& slot : slots) {
        if (slot) {
            current.push_back(std::move(*slot));
        }
    }
    table.entries = std::move(current);
    table.refreshed_at = now;
}

}  // namespace sysmon
