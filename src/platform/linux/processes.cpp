#include "platform/processes.hpp"

#include "base/lines.hpp"
#include "platform/linux/text_fields.hpp"
#include "platform/linux/text_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <tuple>
#include <utility>

namespace platform {
namespace {

using linux_files::next_token;
using linux_files::read_number;

constexpr std::uint64_t kKernelThreadFlag = 0x00200000;

// Each reading thread keeps one buffer for every file it reads, so a refresh allocates
// nothing for the files themselves.
std::optional<std::string_view> read_file(int dir_fd, const char* name) {
    thread_local std::string buffer;
    return linux_files::read_into(dir_fd, name, buffer);
}

bool all_digits(const char* name) {
    if (*name == '\0') {
        return false;
    }
    for (; *name != '\0'; ++name) {
        if (*name < '0' || *name > '9') {
            return false;
        }
    }
    return true;
}

}  // namespace

bool ProcessStat::kernel_thread() const {
    return (flags & kKernelThreadFlag) != 0;
}

std::optional<ProcessStat> parse_process_stat(std::string_view line) {
    // The name may hold blanks and ")" itself, so it ends at the last ")".
    const auto open = line.find('(');
    const auto close = line.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
        return std::nullopt;
    }
    ProcessStat stat;
    stat.name = std::string(line.substr(open + 1, close - open - 1));
    std::string_view rest = line.substr(close + 1);

    // Fields after the name, counted from the state (field 3 of proc(5)).
    constexpr std::size_t kFieldsNeeded = 22;
    std::array<std::string_view, kFieldsNeeded> fields;
    for (auto& field : fields) {
        field = next_token(rest);
        if (field.empty()) {
            return std::nullopt;
        }
    }
    if (fields[0].size() != 1) {
        return std::nullopt;
    }
    stat.state = fields[0][0];
    std::uint64_t user_ticks = 0;
    std::uint64_t system_ticks = 0;
    if (!read_number(fields[1], stat.ppid) || !read_number(fields[3], stat.session) ||
        !read_number(fields[6], stat.flags) || !read_number(fields[11], user_ticks) ||
        !read_number(fields[12], system_ticks) || !read_number(fields[17], stat.threads) ||
        !read_number(fields[19], stat.start_ticks) || !read_number(fields[20], stat.virtual_bytes) ||
        !read_number(fields[21], stat.resident_pages)) {
        return std::nullopt;
    }
    stat.cpu_ticks = user_ticks + system_ticks;
    return stat;
}

std::optional<IoCounters> parse_process_io(std::string_view text) {
    IoCounters counters;
    bool have_read = false;
    bool have_write = false;
    base::for_each_line(text, [&](std::string_view line) {
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) {
            return;
        }
        const auto key = line.substr(0, colon);
        std::string_view value_text = line.substr(colon + 1);
        const auto value = next_token(value_text);
        if (key == "read_bytes") {
            have_read = read_number(value, counters.read_bytes);
        } else if (key == "write_bytes") {
            have_write = read_number(value, counters.write_bytes);
        }
    });
    if (!have_read || !have_write) {
        return std::nullopt;
    }
    return counters;
}

std::optional<std::uint64_t> parse_schedstat_runtime(std::string_view text) {
    std::uint64_t nanoseconds = 0;
    if (!read_number(next_token(text), nanoseconds)) {
        return std::nullopt;
    }
    return nanoseconds;
}

std::optional<std::uint32_t> parse_effective_uid(std::string_view status_text) {
    std::optional<std::uint32_t> found;
    base::for_each_line(status_text, [&](std::string_view line) {
        if (!line.starts_with("Uid:")) {
            return true;
        }
        line.remove_prefix(4);
        next_token(line);
        std::uint32_t uid = 0;
        if (read_number(next_token(line), uid)) {
            found = uid;
        }
        return false;
    });
    return found;
}

std::string join_command_line(std::string_view raw) {
    if (!raw.empty() && raw.back() == '\0') {
        raw.remove_suffix(1);
    }
    std::string joined(raw);
    std::replace(joined.begin(), joined.end(), '\0', ' ');
    return joined;
}

std::uint32_t own_pid() {
    return static_cast<std::uint32_t>(::getpid());
}

std::uint64_t raise_descriptor_limit(std::uint64_t ceiling) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return 0;
    }
    const rlim_t wanted = std::min<rlim_t>(limit.rlim_max, ceiling);
    if (limit.rlim_cur < wanted) {
        rlimit raised = limit;
        raised.rlim_cur = wanted;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) {
            limit = raised;
        }
    }
    return limit.rlim_cur;
}

std::optional<std::string_view> read_held(int fd) {
    thread_local std::string buffer;
    return linux_files::pread_whole(fd, buffer);
}

std::vector<std::uint32_t> list_process_ids(const std::string& root) {
    const auto proc = ProcFolder::open(root);
    return proc ? proc->process_ids() : std::vector<std::uint32_t>{};
}

std::optional<ProcFolder> ProcFolder::open(const std::string& root) {
    const int fd = ::open((root + "/proc").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    return ProcFolder(fd);
}

std::vector<std::uint32_t> ProcFolder::process_ids() const {
    std::vector<std::uint32_t> ids;
    // The listing gets a descriptor of its own, so the held one keeps its use for openat.
    base::UniqueFd listing(::openat(fd_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (listing.get() < 0) {
        return ids;
    }
    DIR* dir = ::fdopendir(listing.get());
    if (dir == nullptr) {
        return ids;
    }
    // The stream owns the descriptor now; closedir closes it.
    std::ignore = listing.release();
    while (const dirent* entry = ::readdir(dir)) {
        std::uint32_t pid = 0;
        if (all_digits(entry->d_name) && read_number(std::string_view(entry->d_name), pid)) {
            ids.push_back(pid);
        }
    }
    ::closedir(dir);
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::optional<std::uint32_t> parse_newest_id(std::string_view loadavg) {
    // "0.20 0.18 0.12 1/80 11206": the last field is the id handed out last.
    std::string_view field;
    for (int i = 0; i < 5; ++i) {
        field = next_token(loadavg);
    }
    std::uint32_t pid = 0;
    if (!read_number(field, pid)) {
        return std::nullopt;
    }
    return pid;
}

std::optional<std::uint32_t> ProcFolder::newest_id() const {
    char self[16];
    const ssize_t n = ::readlinkat(fd_.get(), "self", self, sizeof self);
    std::uint32_t self_pid = 0;
    if (n <= 0 || !read_number(std::string_view(self, static_cast<std::size_t>(n)), self_pid) ||
        self_pid != own_pid()) {
        return std::nullopt;
    }
    const auto text = read_file(fd_.get(), "loadavg");
    return text ? parse_newest_id(*text) : std::nullopt;
}

std::optional<ProcessDir> ProcessDir::open(const std::string& root, std::uint32_t pid) {
    const auto proc = ProcFolder::open(root);
    return proc ? open(*proc, pid) : std::nullopt;
}

std::optional<ProcessDir> ProcessDir::open(const ProcFolder& proc, std::uint32_t pid) {
    char name[16];
    *std::to_chars(name, name + sizeof name - 1, pid).ptr = '\0';
    const int fd = ::openat(proc.fd_.get(), name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    return ProcessDir(fd);
}

std::optional<ProcessStat> ProcessDir::stat() const {
    const auto text = read_file(fd_.get(), "stat");
    if (!text) {
        return std::nullopt;
    }
    return parse_process_stat(*text);
}

std::optional<std::string> ProcessDir::exe() const {
    std::string target(256, '\0');
    for (;;) {
        const ssize_t n = ::readlinkat(fd_.get(), "exe", target.data(), target.size());
        if (n < 0) {
            return std::nullopt;
        }
        if (static_cast<std::size_t>(n) < target.size()) {
            target.resize(static_cast<std::size_t>(n));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

std::optional<std::uint32_t> ProcessDir::owner_uid() const {
    const auto text = read_file(fd_.get(), "status");
    if (!text) {
        return std::nullopt;
    }
    return parse_effective_uid(*text);
}

std::optional<std::string> ProcessDir::command_line() const {
    const auto text = read_file(fd_.get(), "cmdline");
    if (!text) {
        return std::nullopt;
    }
    return join_command_line(*text);
}

std::optional<IoCounters> ProcessDir::io() const {
    const auto text = read_file(fd_.get(), "io");
    if (!text) {
        return std::nullopt;
    }
    return parse_process_io(*text);
}

base::UniqueFd ProcessDir::open_figure(const char* name) const {
    return base::UniqueFd(::openat(fd_.get(), name, O_RDONLY | O_CLOEXEC));
}

bool ProcessDir::vanished() const {
    // A folder handle of a reaped process answers ESRCH or ENOENT for every entry, while an
    // unreadable figure of a live process leaves its stat file readable.
    const base::UniqueFd fd(::openat(fd_.get(), "stat", O_RDONLY | O_CLOEXEC));
    return fd.get() < 0 && (errno == ENOENT || errno == ESRCH);
}

}  // namespace platform
