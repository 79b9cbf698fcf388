#include "system_monitor/process_table.hpp"

#include "base/utf8.hpp"
#include "platform/system_figures.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <utility>

namespace sysmon {
namespace {

// Refreshes between two tries of what a process would not show (its executable, its I/O).
constexpr std::uint8_t kRecheckRefreshes = 10;
// Processes a helper takes at a time.
constexpr std::size_t kProcessesPerChunk = 32;
// Descriptors kept for the program itself beside those the table holds.
constexpr std::uint64_t kReservedDescriptors = 1024;
// A soft limit far above what a table needs only makes programs that close every possible
// descriptor slow, so it is raised no further.
constexpr std::uint64_t kDescriptorCeiling = 65536;

// Descriptors that one refresh may still take, shared by the readers of the pool.
class DescriptorBudget {
public:
    explicit DescriptorBudget(std::int64_t spare) : spare_(spare) {}
    bool take() {
        if (spare_.fetch_sub(1, std::memory_order_relaxed) > 0) {
            return true;
        }
        spare_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    void give_back(std::int64_t count) { spare_.fetch_add(count, std::memory_order_relaxed); }

private:
    std::atomic<std::int64_t> spare_;
};

std::atomic<std::size_t> program_held{0};

std::int64_t held_descriptors(const ProcessEntry& entry) {
    return (entry.stat_fd.get() >= 0 ? 1 : 0) + (entry.schedstat_fd.get() >= 0 ? 1 : 0) +
           (entry.io_fd.get() >= 0 ? 1 : 0);
}

// The process folder, opened only when a figure has to be read through it: a process whose
// files are held costs no lookup at all.
class LazyDir {
public:
    LazyDir(const platform::ProcFolder& proc, std::uint32_t pid) : proc_(proc), pid_(pid) {}
    const platform::ProcessDir* get() {
        if (!dir_ && !tried_) {
            tried_ = true;
            dir_ = platform::ProcessDir::open(proc_, pid_);
        }
        return dir_ ? &*dir_ : nullptr;
    }

private:
    const platform::ProcFolder& proc_;
    std::uint32_t pid_;
    bool tried_ = false;
    std::optional<platform::ProcessDir> dir_;
};

enum class Figure { read, unreadable, vanished };

// Reads one figure file through its held descriptor, or opens it (and holds it while the
// budget allows). A held descriptor reads as ESRCH once the process is reaped, so a vanished
// process is told apart from an unreadable figure without another lookup.
template <typename Parse>
Figure read_figure(LazyDir& dir, const char* name, HeldFd& held, DescriptorBudget& budget, Parse&& parse) {
    if (held.get() >= 0) {
        const auto text = platform::read_held(held.get());
        if (!text) {
            return errno == ESRCH ? Figure::vanished : Figure::unreadable;
        }
        return parse(*text) ? Figure::read : Figure::unreadable;
    }
    const platform::ProcessDir* folder = dir.get();
    if (folder == nullptr) {
        return Figure::vanished;
    }
    base::UniqueFd fd = folder->open_figure(name);
    if (fd.get() < 0) {
        return folder->vanished() ? Figure::vanished : Figure::unreadable;
    }
    const auto text = platform::read_held(fd.get());
    if (!text) {
        return errno == ESRCH ? Figure::vanished : Figure::unreadable;
    }
    const bool parsed = parse(*text);
    if (budget.take() && !held.hold(fd)) {
        budget.give_back(1);
    }
    return parsed ? Figure::read : Figure::unreadable;
}

// Reads what seldom changes: owner and command line once, an unknown executable at first
// sight and then every few refreshes. False when the process ended while it was read.
bool read_rare(LazyDir& dir, const platform::ProcessStat& stat, bool first_sight, bool recheck, ProcessEntry& entry) {
    if (!entry.exe && !entry.exe_settled && (first_sight || recheck)) {
        const platform::ProcessDir* folder = dir.get();
        if (folder == nullptr) {
            return false;
        }
        entry.exe = folder->exe();
        if (!entry.exe) {
            if (folder->vanished()) {
                return false;
            }
            entry.exe_settled = stat.kernel_thread() || stat.state == 'Z';
        }
    }
    if (first_sight) {
        const platform::ProcessDir* folder = dir.get();
        if (folder == nullptr) {
            return false;
        }
        entry.uid = folder->owner_uid();
        if (!entry.uid && folder->vanished()) {
            return false;
        }
        const auto cmd = folder->command_line();
        if (!cmd && folder->vanished()) {
            return false;
        }
        entry.cmd = cmd ? base::lossy_utf8(*cmd) : std::string();
    }
    return true;
}

// What one refresh shares between its readers; each process needs only its own slot.
struct RefreshContext {
    const TableSources& sources;
    std::optional<double> uptime;
    double interval = 0;
    DescriptorBudget& budget;
};

// Reads one id into its slot: the previous entry when the id is still the same process, else
// a fresh one. The slot is left empty when the process is gone.
void refresh_one(const RefreshContext& context, const platform::ProcFolder& proc, std::uint32_t pid,
                 ProcessEntry* known, std::optional<ProcessEntry>& slot) {
    LazyDir dir(proc, pid);
    std::optional<platform::ProcessStat> stat;
    const auto parse_stat = [&stat](std::string_view text) {
        stat = platform::parse_process_stat(text);
        return stat.has_value();
    };
    const auto drop = [&context](HeldFd& fd) {
        if (fd.get() >= 0) {
            fd.reset();
            context.budget.give_back(1);
        }
    };
    const auto drop_others = [&drop](ProcessEntry& of) {
        drop(of.schedstat_fd);
        drop(of.io_fd);
    };
    HeldFd stat_fd = known != nullptr ? std::move(known->stat_fd) : HeldFd();
    const bool was_held = stat_fd.get() >= 0;
    Figure got = read_figure(dir, "stat", stat_fd, context.budget, parse_stat);
    if (got == Figure::read && known != nullptr && stat->start_ticks != known->start_ticks) {
        // Another process under the same id. A held file of the real /proc would have failed
        // with ESRCH instead, so this comes from a folder opened now or from a fixture tree.
        drop_others(*known);
        known = nullptr;
    } else if (got != Figure::read) {
        drop(stat_fd);
        if (!was_held) {
            return;
        }
        // The held file belonged to a process that has ended; the id may be a new one's now.
        drop_others(*known);
        known = nullptr;
        if (read_figure(dir, "stat", stat_fd, context.budget, parse_stat) != Figure::read) {
            drop(stat_fd);
            return;
        }
    }
    const TableSources& sources = context.sources;
    const double ticks_per_second = static_cast<double>(sources.clock_ticks);
    const bool same_process = known != nullptr;
    ProcessEntry entry;
    if (same_process) {
        entry = std::move(*known);
    } else {
        entry.pid = pid;
        entry.start_ticks = stat->start_ticks;
    }
    entry.stat_fd = std::move(stat_fd);
    const std::uint64_t ticks_before = entry.cpu_ticks;
    const std::uint32_t threads_before = entry.threads;
    const std::uint64_t run_before = entry.run_ns;
    entry.threads = stat->threads;
    entry.ppid = stat->ppid;
    entry.name = std::move(stat->name);
    entry.state = stat->state;
    entry.cpu_ticks = stat->cpu_ticks;
    entry.vmem = stat->virtual_bytes;
    entry.mem = stat->resident_pages * sources.page_size;
    const std::uint64_t since_boot = stat->start_ticks / sources.clock_ticks;
    entry.start = sources.boot_time ? *sources.boot_time + since_boot : 0;
    const double running = context.uptime ? *context.uptime - static_cast<double>(stat->start_ticks) / ticks_per_second
                                          : 0.0;
    entry.run = running > 0 ? static_cast<std::uint64_t>(running) : 0;
    // A zero interval (two refreshes within one clock reading) counts as no use at all.
    if (same_process && context.interval > 0 && entry.cpu_ticks >= ticks_before) {
        const double seconds = static_cast<double>(entry.cpu_ticks - ticks_before) / ticks_per_second;
        entry.cpu_percent = static_cast<float>(seconds / context.interval * 100.0);
    } else {
        entry.cpu_percent = 0;
    }

    const auto leave_out = [&] {
        drop(entry.stat_fd);
        drop_others(entry);
    };
    // Reads and writes are charged to the task that makes them while it runs, and the leader's
    // run time is the whole process's only while it has no other thread. So the exact run time is
    // asked only of a known process of one thread whose ticks have not moved and that is not
    // running now (a running task may not have its latest stretch counted yet); when it has not
    // moved since the previous reading, which asked too, the I/O counters are kept.
    std::optional<std::uint64_t> runtime;
    if (same_process && entry.threads == 1 && entry.state != 'R' && entry.cpu_ticks == ticks_before) {
        const auto parse_runtime = [&runtime](std::string_view text) {
            runtime = platform::parse_schedstat_runtime(text);
            return runtime.has_value();
        };
        if (read_figure(dir, "schedstat", entry.schedstat_fd, context.budget, parse_runtime) == Figure::vanished) {
            leave_out();
            return;
        }
    }
    entry.io_carried = same_process && threads_before == 1 && run_before != 0 && runtime == run_before;
    entry.run_ns = runtime.value_or(0);

    const bool recheck = entry.recheck_in == 0;
    entry.recheck_in = recheck ? kRecheckRefreshes : static_cast<std::uint8_t>(entry.recheck_in - 1);
    if (!read_rare(dir, *stat, !same_process, recheck, entry)) {
        leave_out();
        return;
    }
    // Read last: when it succeeds the process was still there after every other figure.
    platform::IoCounters io = entry.io_carried ? entry.io_current : platform::IoCounters{};
    if (!entry.io_carried && (!same_process || !entry.io_unreadable || recheck)) {
        const auto parse_io = [&io](std::string_view text) {
            const auto counters = platform::parse_process_io(text);
            io = counters.value_or(platform::IoCounters{});
            return counters.has_value();
        };
        const Figure io_got = read_figure(dir, "io", entry.io_fd, context.budget, parse_io);
        if (io_got == Figure::vanished) {
            leave_out();
            return;
        }
        entry.io_unreadable = io_got == Figure::unreadable;
    }
    entry.io_previous = same_process ? entry.io_current : platform::IoCounters{};
    entry.io_current = io;
    slot = std::move(entry);
}

}  // namespace

bool HeldFd::hold(base::UniqueFd& fd) {
    if (program_held.fetch_add(1, std::memory_order_relaxed) >= default_descriptor_cap()) {
        program_held.fetch_sub(1, std::memory_order_relaxed);
        return false;
    }
    reset();
    fd_ = std::move(fd);
    return true;
}

void HeldFd::reset() {
    if (fd_.get() >= 0) {
        fd_.reset();
        program_held.fetch_sub(1, std::memory_order_relaxed);
    }
}

std::size_t default_descriptor_cap() {
    static const std::size_t cap = [] {
        const std::uint64_t limit = platform::raise_descriptor_limit(kDescriptorCeiling);
        return static_cast<std::size_t>(limit > 2 * kReservedDescriptors ? limit - kReservedDescriptors : limit / 2);
    }();
    return cap;
}

void for_each_chunk(ProcessTable& table, std::size_t count, const std::function<void(std::size_t, std::size_t)>& work,
                    const std::function<void()>& meanwhile) {
    const std::size_t threshold = std::max<std::size_t>(table.parallel_chunk, 1);
    if (count > threshold && !table.pool) {
        table.pool = std::make_unique<ReadPool>();
    }
    if (count <= threshold || table.pool->helpers() == 0) {
        if (meanwhile) {
            meanwhile();
        }
        work(0, count);
        return;
    }
    // Small chunks taken in turn even out the processes that cost more than others and the
    // helpers that wake late.
    const std::size_t chunk = std::min(kProcessesPerChunk, threshold);
    table.pool->run((count + chunk - 1) / chunk,
                    [&](std::size_t index) { work(index * chunk, std::min(count, (index + 1) * chunk)); }, meanwhile);
}

void refresh_process_table(ProcessTable& table, const TableSources& sources, Clock::time_point now) {
    const auto proc = platform::ProcFolder::open(sources.root);
    if (!proc) {
        table.entries.clear();
        table.refreshed_at = now;
        return;
    }
    std::int64_t held = 0;
    for (const auto& entry : table.entries) {
        held += held_descriptors(entry);
    }
    DescriptorBudget budget(static_cast<std::int64_t>(table.descriptor_cap) - held);
    const RefreshContext context{
        sources, platform::read_uptime(sources.root),
        table.refreshed_at ? std::chrono::duration<double>(now - *table.refreshed_at).count() : 0.0, budget};

    // The known processes are read through their held files while the caller lists the
    // folder, so the helpers need not wait for the listing; the ids that it adds are read after.
    std::vector<ProcessEntry> previous = std::move(table.entries);
    std::vector<std::optional<ProcessEntry>> known_slots(previous.size());
    std::vector<std::uint32_t> pids;
    for_each_chunk(
        table, previous.size(),
        [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                refresh_one(context, *proc, previous[i].pid, &previous[i], known_slots[i]);
            }
        },
        [&] { pids = proc->process_ids(); });

    // Each listed id takes the slot of its known process, or one of a newcomer's; a known
    // process that is no longer listed has ended.
    std::vector<std::optional<ProcessEntry>*> listed(pids.size(), nullptr);
    std::vector<std::uint32_t> newcomers;
    auto next_known = previous.begin();
    for (std::size_t i = 0; i < pids.size(); ++i) {
        while (next_known != previous.end() && next_known->pid < pids[i]) {
            ++next_known;
        }
        if (next_known != previous.end() && next_known->pid == pids[i]) {
            listed[i] = &known_slots[static_cast<std::size_t>(next_known - previous.begin())];
        } else {
            newcomers.push_back(pids[i]);
        }
    }
    std::vector<std::optional<ProcessEntry>> new_slots(newcomers.size());
    for_each_chunk(table, newcomers.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            refresh_one(context, *proc, newcomers[i], nullptr, new_slots[i]);
        }
    });

    std::vector<ProcessEntry> current;
    current.reserve(pids.size());
    auto next_new = new_slots.begin();
    for (auto* slot : listed) {
        std::optional<ProcessEntry>& taken = slot != nullptr ? *slot : *next_new++;
        if (taken) {
            current.push_back(std::move(*taken));
        }
    }
    table.entries = std::move(current);
    table.refreshed_at = now;
}

}  // namespace sysmon
