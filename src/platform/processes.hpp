#pragma once

#include "base/unique_fd.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One line of /proc/<pid>/stat. Texts are raw bytes; callers decode them.
struct ProcessStat {
    std::string name;
    char state = '?';
    std::uint32_t ppid = 0;
    std::uint32_t session = 0;  // the session leader's id
    std::uint64_t flags = 0;
    std::uint64_t cpu_ticks = 0;  // user plus system time
    std::uint32_t threads = 0;
    std::uint64_t start_ticks = 0;  // since boot
    std::uint64_t virtual_bytes = 0;
    std::uint64_t resident_pages = 0;

    bool kernel_thread() const;
};

struct IoCounters {
    std::uint64_t read_bytes = 0;
    std::uint64_t write_bytes = 0;
};

std::optional<ProcessStat> parse_process_stat(std::string_view line);
std::optional<IoCounters> parse_process_io(std::string_view text);
// The first figure of /proc/<pid>/schedstat: nanoseconds the thread-group leader has run.
std::optional<std::uint64_t> parse_schedstat_runtime(std::string_view text);
// The last field of /proc/loadavg: the id handed out last.
std::optional<std::uint32_t> parse_newest_id(std::string_view loadavg);
// The effective uid, the second figure of the "Uid:" line.
std::optional<std::uint32_t> parse_effective_uid(std::string_view status_text);
// NUL-separated arguments joined with one blank; the terminating NUL adds no empty argument.
std::string join_command_line(std::string_view raw);

std::uint32_t own_pid();

// Raises the soft limit on open descriptors toward the hard limit, to at most ceiling, and
// answers the soft limit in force afterwards.
std::uint64_t raise_descriptor_limit(std::uint64_t ceiling);

// Reads a figure file that was held open between refreshes again from its start. The text
// lives in a buffer of the calling thread until its next read. On failure errno tells why:
// ESRCH once the process has been reaped.
std::optional<std::string_view> read_held(int fd);

// The ids of the thread-group leaders under <root>/proc, ascending.
std::vector<std::uint32_t> list_process_ids(const std::string& root);

// An open <root>/proc folder, which each process folder is opened relative to, so a refresh
// walks the root path once and not once per process.
class ProcFolder {
public:
    static std::optional<ProcFolder> open(const std::string& root);

    // The ids of the thread-group leaders, ascending.
    std::vector<std::uint32_t> process_ids() const;

    // The id the kernel handed out last, to a process or a thread, as /proc/loadavg tells it:
    // while it stays the same, nothing has started. None when the folder is not the /proc of
    // this program's own process id space, whose last id it would not tell.
    std::optional<std::uint32_t> newest_id() const;

private:
    friend class ProcessDir;
    explicit ProcFolder(int fd) : fd_(fd) {}
    base::UniqueFd fd_;
};

// An open /proc/<pid> folder. Every read goes through the one folder handle, so all figures
// come from the same process even when its id is reused meanwhile.
class ProcessDir {
public:
    static std::optional<ProcessDir> open(const std::string& root, std::uint32_t pid);
    static std::optional<ProcessDir> open(const ProcFolder& proc, std::uint32_t pid);

    std::optional<ProcessStat> stat() const;
    std::optional<std::string> exe() const;
    std::optional<std::uint32_t> owner_uid() const;
    std::optional<std::string> command_line() const;
    std::optional<IoCounters> io() const;
    // A figure file (stat, schedstat, io) opened to be held and read with read_held; invalid on failure.
    base::UniqueFd open_figure(const char* name) const;

    // After a failed read: true when the process itself has gone, false when only that
    // figure is unreadable (another user's process, a kernel thread without an executable).
    bool vanished() const;

private:
    explicit ProcessDir(int fd) : fd_(fd) {}
    base::UniqueFd fd_;
};

}  // namespace platform
