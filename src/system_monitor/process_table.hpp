#pragma once

#include "base/unique_fd.hpp"
#include "platform/processes.hpp"
#include "system_monitor/read_pool.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sysmon {

using Clock = std::chrono::steady_clock;

// A figure file that a table holds open between refreshes. Every table of the program counts
// against one cap (default_descriptor_cap), so that held files never leave the program
// without descriptors for anything else.
class HeldFd {
public:
    HeldFd() = default;
    HeldFd(HeldFd&& other) noexcept : fd_(std::move(other.fd_)) {}
    HeldFd& operator=(HeldFd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::move(other.fd_);
        }
        return *this;
    }
    HeldFd(const HeldFd&) = delete;
    HeldFd& operator=(const HeldFd&) = delete;
    ~HeldFd() { reset(); }

    // Takes fd over when the cap allows; otherwise fd stays with the caller.
    bool hold(base::UniqueFd& fd);
    int get() const { return fd_.get(); }
    void reset();

private:
    base::UniqueFd fd_;
};

// One process of the table. A process is its id together with its start time: an id that
// the kernel hands out again is a new process with figures of its own.
struct ProcessEntry {
    std::uint32_t pid = 0;
    std::uint64_t start_ticks = 0;
    std::uint32_t ppid = 0;  // 0 when the process has no parent
    std::string name;        // raw bytes
    char state = '?';
    std::uint64_t cpu_ticks = 0;
    float cpu_percent = 0;  // of one logical CPU since the previous refresh
    std::uint32_t threads = 0;
    // Nanoseconds the process had run at its last reading; 0 when that reading did not ask for
    // them or could not read them.
    std::uint64_t run_ns = 0;
    std::uint64_t mem = 0;
    std::uint64_t vmem = 0;
    std::uint64_t start = 0;         // Unix seconds
    std::uint64_t run = 0;           // seconds
    std::optional<std::string> exe;  // raw bytes
    // Kernel threads and zombies have no executable to find, so it is not asked again.
    bool exe_settled = false;
    // Another user's process keeps its I/O counters closed; they count as nothing and are
    // asked again, like a missing executable, only every few refreshes.
    bool io_unreadable = false;
    std::uint8_t recheck_in = 0;
    std::optional<std::uint32_t> uid;
    std::string cmd;  // decoded
    platform::IoCounters io_current;
    platform::IoCounters io_previous;
    // The last refresh kept the I/O counters without reading them: the process had one thread
    // and has not run since, and only a running task is charged for its reads and writes.
    bool io_carried = false;
    // The figure files held open between refreshes, so a refresh costs one read each and no
    // lookups; all stay closed for processes past the table's descriptor cap.
    HeldFd stat_fd;
    HeldFd schedstat_fd;
    HeldFd io_fd;
};

// How many descriptors the tables may hold open together: the soft limit, raised once toward
// the hard limit, less a reserve for the rest of the program.
std::size_t default_descriptor_cap();

// Ascending by id.
struct ProcessTable {
    std::vector<ProcessEntry> entries;
    std::optional<Clock::time_point> refreshed_at;
    // The id the kernel had handed out last at the latest refresh; none where /proc does not tell.
    std::optional<std::uint32_t> newest_id;
    // Processes that one reader takes at least: a table of more is shared with one of the pool's
    // helpers for each such share beyond the first, the pool being started at the first such
    // refresh. The same reads spread over two threads cost about a quarter more CPU than on one,
    // so a table is read by the caller alone while that still ends within some 30 ms.
    std::size_t processes_per_reader = 4096;
    // The same for processes seen for the first time, which open and read five files each and
    // for which the page waits at start, so they are spread much sooner.
    std::size_t newcomers_per_reader = 256;
    // Processes past this table's cap, or the program's, open their files for each refresh.
    std::size_t descriptor_cap = default_descriptor_cap();
    std::unique_ptr<ReadPool> pool;
};

struct TableSources {
    std::string root;
    std::uint64_t clock_ticks = 100;
    std::uint64_t page_size = 4096;
    std::optional<std::uint64_t> boot_time;  // Unix seconds
};

// Calls work(begin, end) over [0, count): at once on the caller's thread when count is at most
// per_reader, else in small chunks spread over the caller and one helper of the table's pool for
// each per_reader of the count beyond the first. The caller runs meanwhile first, while the
// helpers already work.
void for_each_chunk(ProcessTable& table, std::size_t count, std::size_t per_reader,
                    const std::function<void(std::size_t, std::size_t)>& work,
                    const std::function<void()>& meanwhile = {});

// Re-reads the process list: CPU, memory and I/O of every process, owner and command line
// once, when a process is first seen, and an unknown executable then and every few refreshes.
// The I/O counters of a process of one thread that has not run since the last reading are
// kept unread. Ended processes leave the table; a process that ends while it is read is left
// out of this refresh.
void refresh_process_table(ProcessTable& table, const TableSources& sources, Clock::time_point now);

}  // namespace sysmon
