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

// Lets go of a held file; its descriptor goes back to the refresh's budget.
void drop(DescriptorBudget& budget, HeldFd& fd) {
    if (fd.get() >= 0) {
        fd.reset();
        budget.give_back(1);
    }
}

// A process that ended while it was read leaves this refresh and lets go of its files.
bool leave_out(DescriptorBudget& budget, ProcessEntry& entry) {
    drop(budget, entry.stat_fd);
    drop(budget, entry.schedstat_fd);
    drop(budget, entry.io_fd);
    return false;
}

// Reads the stat file. When the id names another process than the known one (its start time
// differs, or the held file belonged to one that ended), the entry starts afresh for the new
// one and `known` turns false. Nothing when the process is gone.
std::optional<platform::ProcessStat> read_stat(const RefreshContext& context, LazyDir& dir, ProcessEntry& entry,
                                               bool& known) {
    std::optional<platform::ProcessStat> stat;
    const auto parse_stat = [&stat](std::string_view text) {
        stat = platform::parse_process_stat(text);
        return stat.has_value();
    };
    const bool was_held = entry.stat_fd.get() >= 0;
    const Figure got = read_figure(dir, "stat", entry.stat_fd, context.budget, parse_stat);
    if (got == Figure::read && known && stat->start_ticks != entry.start_ticks) {
        // Another process under the same id. A held file of the real /proc would have failed
        // with ESRCH instead, so this comes from a folder opened now or from a fixture tree.
        known = false;
    } else if (got != Figure::read) {
        if (!was_held) {
            return std::nullopt;
        }
        // The held file belonged to a process that has ended; the id may be a new one's now.
        drop(context.budget, entry.stat_fd);
        known = false;
        if (read_figure(dir, "stat", entry.stat_fd, context.budget, parse_stat) != Figure::read) {
            return std::nullopt;
        }
    }
    if (!known) {
        drop(context.budget, entry.schedstat_fd);
        drop(context.budget, entry.io_fd);
        HeldFd stat_fd = std::move(entry.stat_fd);
        const std::uint32_t pid = entry.pid;
        entry = ProcessEntry{};
        entry.pid = pid;
        entry.start_ticks = stat->start_ticks;
        entry.stat_fd = std::move(stat_fd);
    }
    return stat;
}

// What the previous reading had of the figures that the stat file replaces.
struct Before {
    std::uint64_t cpu_ticks = 0;
    std::uint32_t threads = 0;
    std::uint64_t run_ns = 0;
};

// Takes the stat file's figures: CPU, memory, start and run time, and the CPU use since the
// previous reading. Answers what they were before.
Before take_stat(const RefreshContext& context, platform::ProcessStat& stat, ProcessEntry& entry, bool known) {
    const Before before{entry.cpu_ticks, entry.threads, entry.run_ns};
    const TableSources& sources = context.sources;
    const double ticks_per_second = static_cast<double>(sources.clock_ticks);
    entry.threads = stat.threads;
    entry.ppid = stat.ppid;
    entry.name = std::move(stat.name);
    entry.state = stat.state;
    entry.cpu_ticks = stat.cpu_ticks;
    entry.vmem = stat.virtual_bytes;
    entry.mem = stat.resident_pages * sources.page_size;
    const std::uint64_t since_boot = stat.start_ticks / sources.clock_ticks;
    entry.start = sources.boot_time ? *sources.boot_time + since_boot : 0;
    const double running = context.uptime ? *context.uptime - static_cast<double>(stat.start_ticks) / ticks_per_second
                                          : 0.0;
    entry.run = running > 0 ? static_cast<std::uint64_t>(running) : 0;
    // A zero interval (two refreshes within one clock reading) counts as no use at all.
    if (known && context.interval > 0 && entry.cpu_ticks >= before.cpu_ticks) {
        const double seconds = static_cast<double>(entry.cpu_ticks - before.cpu_ticks) / ticks_per_second;
        entry.cpu_percent = static_cast<float>(seconds / context.interval * 100.0);
    } else {
        entry.cpu_percent = 0;
    }
    return before;
}

// Reads and writes are charged to the task that makes them while it runs, and the leader's
// run time is the whole process's only while it has no other thread. So the exact run time is
// asked only of a known process of one thread whose ticks have not moved and that is not
// running now (a running task may not have its latest stretch counted yet); when it has not
// moved since the previous reading, which asked too, the I/O counters are kept. Counters
// that are not ours to read are not asked for anyway, so neither is their run time. False when
// the process ended while it was read.
bool read_run_time(const RefreshContext& context, LazyDir& dir, ProcessEntry& entry, bool known, const Before& before) {
    std::optional<std::uint64_t> runtime;
    if (known && !entry.io_unreadable && entry.threads == 1 && entry.state != 'R' &&
        entry.cpu_ticks == before.cpu_ticks) {
        const auto parse_runtime = [&runtime](std::string_view text) {
            runtime = platform::parse_schedstat_runtime(text);
            return runtime.has_value();
        };
        if (read_figure(dir, "schedstat", entry.schedstat_fd, context.budget, parse_runtime) == Figure::vanished) {
            return false;
        }
    }
    entry.io_carried = known && before.threads == 1 && before.run_ns != 0 && runtime == before.run_ns;
    entry.run_ns = runtime.value_or(0);
    return true;
}

// Reads the I/O counters, unless they are carried or not ours to read and not due again. Read
// last: when it succeeds the process was still there after every other figure. False when the
// process ended while it was read.
bool read_io(const RefreshContext& context, LazyDir& dir, ProcessEntry& entry, bool known, bool recheck) {
    platform::IoCounters io = entry.io_carried ? entry.io_current : platform::IoCounters{};
    if (!entry.io_carried && (!known || !entry.io_unreadable || recheck)) {
        const auto parse_io = [&io](std::string_view text) {
            const auto counters = platform::parse_process_io(text);
            io = counters.value_or(platform::IoCounters{});
            return counters.has_value();
        };
        const Figure io_got = read_figure(dir, "io", entry.io_fd, context.budget, parse_io);
        if (io_got == Figure::vanished) {
            return false;
        }
        entry.io_unreadable = io_got == Figure::unreadable;
    }
    entry.io_previous = known ? entry.io_current : platform::IoCounters{};
    entry.io_current = io;
    return true;
}

// Re-reads one process in place: its previous reading when known, else a fresh entry of its id.
// False when the process is gone; its files are let go then.
bool refresh_one(const RefreshContext& context, const platform::ProcFolder& proc, ProcessEntry& entry, bool known) {
    LazyDir dir(proc, entry.pid);
    auto stat = read_stat(context, dir, entry, known);
    if (!stat) {
        return leave_out(context.budget, entry);
    }
    const Before before = take_stat(context, *stat, entry, known);
    if (!read_run_time(context, dir, entry, known, before)) {
        return leave_out(context.budget, entry);
    }
    const bool recheck = entry.recheck_in == 0;
    entry.recheck_in = recheck ? kRecheckRefreshes : static_cast<std::uint8_t>(entry.recheck_in - 1);
    if (!read_rare(dir, *stat, !known, recheck, entry) || !read_io(context, dir, entry, known, recheck)) {
        return leave_out(context.budget, entry);
    }
    return true;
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

void for_each_chunk(ProcessTable& table, std::size_t count, std::size_t per_reader,
                    const std::function<void(std::size_t, std::size_t)>& work, const std::function<void()>& meanwhile) {
    const std::size_t share = std::max<std::size_t>(per_reader, 1);
    const std::size_t readers = (count + share - 1) / share;
    if (readers > 1 && !table.pool) {
        table.pool = std::make_unique<ReadPool>();
    }
    if (readers <= 1 || table.pool->helpers() == 0) {
        if (meanwhile) {
            meanwhile();
        }
        work(0, count);
        return;
    }
    // Small chunks taken in turn even out the processes that cost more than others and the
    // helpers that wake late.
    const std::size_t chunk = std::min(kProcessesPerChunk, share);
    table.pool->run((count + chunk - 1) / chunk, readers - 1,
                    [&](std::size_t index) { work(index * chunk, std::min(count, (index + 1) * chunk)); }, meanwhile);
}

void refresh_process_table(ProcessTable& table, const TableSources& sources, Clock::time_point now) {
    const auto proc = platform::ProcFolder::open(sources.root);
    if (!proc) {
        table.entries.clear();
        table.newest_id.reset();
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

    // The known processes are read in place through their held files; where helpers share
    // them, they do while the caller lists the folder. The ids that the listing adds are read
    // after. While the id handed out last stays the same no process has started, and the
    // listing is not needed: an ended one fails its own reading.
    std::vector<ProcessEntry>& known = table.entries;
    std::vector<std::uint8_t> present(known.size(), 0);
    std::optional<std::vector<std::uint32_t>> pids;
    const std::optional<std::uint32_t> newest = proc->newest_id();
    const bool may_have_newcomers = !newest || newest != table.newest_id;
    for_each_chunk(
        table, known.size(), table.processes_per_reader,
        [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                present[i] = refresh_one(context, *proc, known[i], true) ? 1 : 0;
            }
        },
        [&] {
            if (may_have_newcomers) {
                pids = proc->process_ids();
            }
        });
    table.newest_id = newest;

    // A listed id that the table does not hold is a newcomer; a known process that is no
    // longer listed has ended.
    std::vector<ProcessEntry> newcomers;
    if (pids) {
        auto next_known = std::size_t{0};
        for (const std::uint32_t pid : *pids) {
            for (; next_known < known.size() && known[next_known].pid < pid; ++next_known) {
                present[next_known] = 0;
            }
            if (next_known < known.size() && known[next_known].pid == pid) {
                ++next_known;
            } else {
                newcomers.emplace_back().pid = pid;
            }
        }
        std::fill(present.begin() + static_cast<std::ptrdiff_t>(next_known), present.end(), 0);
    }
    std::vector<std::uint8_t> new_present(newcomers.size(), 0);
    for_each_chunk(table, newcomers.size(), table.newcomers_per_reader, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            new_present[i] = refresh_one(context, *proc, newcomers[i], false) ? 1 : 0;
        }
    });

    // The ended processes leave, the newcomers that were read join at the end, and as both
    // parts ascend by id one merge orders the table; where nothing came or went nothing moves.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < known.size(); ++i) {
        if (present[i] != 0) {
            if (kept != i) {
                known[kept] = std::move(known[i]);
            }
            ++kept;
        }
    }
    known.resize(kept);
    for (std::size_t i = 0; i < newcomers.size(); ++i) {
        if (new_present[i] != 0) {
            known.push_back(std::move(newcomers[i]));
        }
    }
    std::inplace_merge(known.begin(), known.begin() + static_cast<std::ptrdiff_t>(kept), known.end(),
                       [](const ProcessEntry& a, const ProcessEntry& b) { return a.pid < b.pid; });
    table.refreshed_at = now;
}

}  // namespace sysmon
