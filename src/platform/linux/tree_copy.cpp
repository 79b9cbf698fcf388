#include "platform/tree_copy.hpp"

#include "base/unique_fd.hpp"
#include "platform/files.hpp"
#include "platform/linux/os_failure.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace platform {
namespace {

using linux_files::change_failure;
using Info = struct statx;
using FileId = std::pair<dev_t, ino_t>;
using Done = std::expected<void, ChangeFailure>;

FileId id_of(const Info& info) {
    return {makedev(info.stx_dev_major, info.stx_dev_minor), info.stx_ino};
}

bool is_folder(const Info& info) {
    return S_ISDIR(info.stx_mode);
}

bool is_mount_root(const Info& info) {
    return (info.stx_attributes_mask & info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

[[nodiscard]] std::expected<Info, ChangeFailure> stat_at(int folder, const char* name, int flags) {
    Info info{};
    if (::statx(folder, name, flags, STATX_BASIC_STATS, &info) != 0) {
        return change_failure(errno);
    }
    return info;
}

std::unexpected<ChangeFailure> special_file() {
    return std::unexpected(ChangeFailure(std::string(kSpecialFileRefusal)));
}

// Answers what read(buffer, size) fills, growing the buffer while it is too small.
template <class Read>
[[nodiscard]] std::expected<std::string, int> read_grown(Read read) {
    std::string bytes(256, '\0');
    for (;;) {
        const ssize_t got = read(bytes.data(), bytes.size());
        if (got >= 0 && static_cast<std::size_t>(got) < bytes.size()) {
            bytes.resize(static_cast<std::size_t>(got));
            return bytes;
        }
        if (got < 0 && errno != ERANGE) {
            return std::unexpected(errno);
        }
        bytes.resize(bytes.size() * 2);
    }
}

bool cannot_copy_in_kernel(int errnum) {
    return errnum == EXDEV || errnum == ENOSYS || errnum == EINVAL || errnum == EOPNOTSUPP || errnum == EPERM;
}

// Copies the bytes from begin up to end, or up to the end of the source, to the same offsets:
// copy_file_range first, plain reads where the kernel cannot copy between these two files.
bool copy_bytes(int from, int to, off_t begin, off_t end) {
    off_t in = begin;
    off_t out = begin;
    bool plain = false;
    std::array<char, 65536> buffer{};
    while (in < end) {
        const auto wanted = static_cast<std::size_t>(std::min<off_t>(end - in, off_t{1} << 30));
        ssize_t moved = 0;
        if (!plain) {
            moved = ::copy_file_range(from, &in, to, &out, wanted, 0);
            if (moved < 0 && cannot_copy_in_kernel(errno)) {
                plain = true;
                continue;
            }
        } else {
            moved = ::pread(from, buffer.data(), std::min(buffer.size(), wanted), in);
            for (ssize_t written = 0; moved > 0 && written < moved;) {
                const ssize_t step = ::pwrite(to, buffer.data() + written, static_cast<std::size_t>(moved - written),
                                              out + written);
                if (step < 0 && errno != EINTR) {
                    return false;
                }
                written += std::max<ssize_t>(step, 0);
            }
            if (moved > 0) {
                in += moved;
                out += moved;
            }
        }
        if (moved == 0) {
            return true;
        }
        if (moved < 0 && errno != EINTR) {
            return false;
        }
    }
    return true;
}

// Copies the data of a file of the given size and leaves its holes unwritten, so a sparse file
// takes no more room than it did.
bool copy_sparse(int from, int to, off_t size) {
    for (off_t at = 0; at < size;) {
        const off_t data = ::lseek(from, at, SEEK_DATA);
        if (data < 0) {
            // Nothing but a hole up to the end.
            if (errno == ENXIO) {
                break;
            }
            return false;
        }
        const off_t hole = ::lseek(from, data, SEEK_HOLE);
        if (hole < 0) {
            return false;
        }
        const off_t stop = std::min(hole, size);
        if (data < stop && !copy_bytes(from, to, data, stop)) {
            return false;
        }
        at = std::max(stop, data);
    }
    return ::ftruncate(to, size) == 0;
}

// Copies the extended attributes that the target takes. One that it refuses (its file system has
// no room for the kind, or it is not this user's to set) is left out, as with any copy between
// file systems; any other failure fails the copy.
bool copy_attributes(int from, int to) {
    const auto names = read_grown([&](char* buffer, std::size_t size) { return ::flistxattr(from, buffer, size); });
    if (!names) {
        errno = names.error();
        return errno == ENOTSUP;
    }
    for (std::size_t at = 0; at < names->size(); at += std::strlen(names->c_str() + at) + 1) {
        const char* name = names->c_str() + at;
        const auto value = read_grown(
            [&](char* buffer, std::size_t size) { return ::fgetxattr(from, name, buffer, size); });
        if (!value) {
            // Removed since the listing.
            if (value.error() == ENODATA) {
                continue;
            }
            errno = value.error();
            return false;
        }
        if (::fsetxattr(to, name, value->data(), value->size(), 0) != 0 && errno != ENOTSUP && errno != EPERM) {
            return false;
        }
    }
    return true;
}

std::array<timespec, 2> access_and_write_times(const Info& info) {
    return {timespec{info.stx_atime.tv_sec, info.stx_atime.tv_nsec},
            timespec{info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec}};
}

// Gives a copied file or folder what a rename would have kept. The owner goes first, as changing
// it clears setuid and setgid, and the times last, as every other step counts as a change.
[[nodiscard]] Done keep_what_a_rename_keeps(int from, const Info& info, int to) {
    if (::fchown(to, info.stx_uid, info.stx_gid) != 0 || !copy_attributes(from, to) ||
        ::fchmod(to, info.stx_mode & 07777) != 0) {
        return change_failure(errno);
    }
    const auto times = access_and_write_times(info);
    if (::futimens(to, times.data()) != 0) {
        return change_failure(errno);
    }
    return {};
}

// A source item, open where it is a file or a folder.
struct Opened {
    Info info{};
    base::UniqueFd fd;
    std::string link_text;
};

[[nodiscard]] std::expected<Opened, ChangeFailure> open_item(int folder, const char* name, CopyRules rules) {
    const bool move = rules == CopyRules::move;
    auto info = stat_at(folder, name, move ? AT_SYMLINK_NOFOLLOW : 0);
    if (!info) {
        return std::unexpected(std::move(info).error());
    }
    Opened opened{*info, {}, {}};
    if (S_ISLNK(info->stx_mode)) {
        auto text = read_grown(
            [&](char* buffer, std::size_t size) { return ::readlinkat(folder, name, buffer, size); });
        if (!text) {
            return change_failure(text.error());
        }
        opened.link_text = std::move(*text);
        return opened;
    }
    // Kinds are checked before opening: opening a device may already do something.
    if (!S_ISREG(info->stx_mode) && !is_folder(*info)) {
        return special_file();
    }
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (is_folder(*info) ? O_DIRECTORY : 0) |
                      (move ? O_NOFOLLOW : 0);
    opened.fd.reset(::openat(folder, name, flags));
    if (opened.fd.get() < 0) {
        return change_failure(errno);
    }
    auto held = stat_at(opened.fd.get(), "", AT_EMPTY_PATH);
    if (!held) {
        return std::unexpected(std::move(held).error());
    }
    if ((held->stx_mode & S_IFMT) != (info->stx_mode & S_IFMT)) {
        return special_file();
    }
    // A rename refuses a mount point; the copy that stands in for it would empty the mount.
    if (move && is_mount_root(*held)) {
        return change_failure(EBUSY);
    }
    opened.info = *held;
    return opened;
}

// Walks the tree below the folder open at top depth first. visit sees each entry and answers
// whether to go into it; leave runs once the entries of a folder that was gone into are seen.
using Visit = std::function<std::expected<bool, ChangeFailure>(int folder, const std::string& name, const Info&)>;
using Leave = std::function<Done(int folder, const std::string& name)>;

[[nodiscard]] Done walk_below(int top, const Visit& visit, const Leave& leave) {
    struct Open {
        base::UniqueFd fd;
        std::string name;
        std::vector<FolderEntry> entries;
        std::size_t next = 0;
    };
    std::vector<Open> open;
    auto enter = [&](base::UniqueFd fd, std::string name) -> Done {
        if (fd.get() < 0) {
            return change_failure(errno);
        }
        auto entries = read_folder_at(fd.get());
        if (!entries) {
            return std::unexpected(ChangeFailure(std::move(entries.error())));
        }
        open.push_back({std::move(fd), std::move(name), std::move(*entries), 0});
        return {};
    };
    if (auto entered = enter(base::UniqueFd(::fcntl(top, F_DUPFD_CLOEXEC, 0)), {}); !entered) {
        return entered;
    }
    while (!open.empty()) {
        Open& at = open.back();
        if (at.next == at.entries.size()) {
            const std::string name = std::move(at.name);
            open.pop_back();
            if (open.empty()) {
                break;
            }
            if (auto left = leave(open.back().fd.get(), name); !left) {
                return left;
            }
            continue;
        }
        const std::string name = at.entries[at.next++].name;
        const int folder = at.fd.get();
        auto info = stat_at(folder, name.c_str(), AT_SYMLINK_NOFOLLOW);
        if (!info) {
            // Gone since the folder was read.
            continue;
        }
        auto go_in = visit(folder, name, *info);
        if (!go_in) {
            return std::unexpected(std::move(go_in).error());
        }
        if (*go_in) {
            const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
            if (auto entered = enter(base::UniqueFd(::openat(folder, name.c_str(), flags)), name); !entered) {
                return entered;
            }
        }
    }
    return {};
}

// One folder being copied, with its source and its copy open.
struct Level {
    Opened source;
    base::UniqueFd target;
    // The path of the copy below the top item; empty for the top item itself.
    std::string relative;
    std::vector<FolderEntry> entries;
    std::size_t next = 0;
    // The mode the copy was made with, where this user needs more to fill it.
    std::optional<mode_t> mode_after;
};

}  // namespace

struct TreeCopy::State {
    std::string source_path;
    CopyRules rules = CopyRules::copy;
    Opened source;
    std::string target_path;
    // The top item of the copy, while it is a file being written or a folder.
    base::UniqueFd target;
    // Under the copy rules, which follow links: the folder copied and every folder above it,
    // to which a followed link is a loop.
    std::set<FileId> outside;
    // Every item this copy made, and every source item it copied with the number of their names.
    std::set<FileId> made;
    std::set<FileId> copied;
    std::size_t copied_names = 0;
    // Where an item with more than one name was first copied, below the top item.
    std::map<FileId, std::string> first_name;
    std::vector<Level> levels;

    bool move() const { return rules == CopyRules::move; }

    void note_made(int folder, const char* name) {
        if (auto info = stat_at(folder, name, AT_SYMLINK_NOFOLLOW | AT_EMPTY_PATH)) {
            made.insert(id_of(*info));
        }
    }

    // Only a move asks what of the copy is still at the source.
    void note_copied(const Info& info) {
        if (!move()) {
            return;
        }
        copied.insert(id_of(info));
        ++copied_names;
    }

    // Makes the copy of an opened item at name in folder, never replacing one. Files and folders
    // are made private and get their modes once filled.
    [[nodiscard]] std::expected<base::UniqueFd, ChangeFailure> make(int folder, const char* name, const Opened& from) {
        const mode_t permissions = move() ? 0 : from.info.stx_mode & 0777;
        if (S_ISLNK(from.info.stx_mode)) {
            if (::symlinkat(from.link_text.c_str(), folder, name) != 0) {
                return change_failure(errno);
            }
            note_made(folder, name);
            return base::UniqueFd();
        }
        base::UniqueFd made_fd;
        if (is_folder(from.info)) {
            if (::mkdirat(folder, name, move() ? 0700 : permissions) != 0) {
                return change_failure(errno);
            }
            made_fd.reset(::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        } else {
            made_fd.reset(::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                   move() ? 0600 : permissions));
        }
        if (made_fd.get() < 0) {
            return change_failure(errno);
        }
        note_made(made_fd.get(), "");
        return made_fd;
    }

    // Fills a made file and closes it; a file that fails is removed.
    [[nodiscard]] Done fill_file(const Opened& from, base::UniqueFd to, int folder, const char* name) {
        const int fd = to.get();
        bool filled = move() ? copy_sparse(from.fd.get(), fd, static_cast<off_t>(from.info.stx_size))
                             : copy_bytes(from.fd.get(), fd, 0, std::numeric_limits<off_t>::max());
        int why = errno;
        if (filled) {
            const std::array<timespec, 2> write_time{timespec{0, UTIME_OMIT}, access_and_write_times(from.info)[1]};
            auto kept = move() ? keep_what_a_rename_keeps(from.fd.get(), from.info, fd)
                               : (::futimens(fd, write_time.data()) == 0 ? Done() : Done(change_failure(errno)));
            filled = kept.has_value();
            why = kept ? why : kept.error().reason.value();
        }
        // A failed close may mean the data never reached the disk.
        if (::close(to.release()) != 0 && filled) {
            filled = false;
            why = errno;
        }
        if (!filled) {
            if (auto info = stat_at(folder, name, AT_SYMLINK_NOFOLLOW); info && made.erase(id_of(*info)) > 0) {
                ::unlinkat(folder, name, 0);
            }
            return change_failure(why);
        }
        note_copied(from.info);
        return {};
    }

    // A link gets its owner and times; the kernel keeps no user attributes on links.
    [[nodiscard]] Done finish_link(const Opened& from, int folder, const char* name) {
        const auto times = access_and_write_times(from.info);
        if (::fchownat(folder, name, from.info.stx_uid, from.info.stx_gid, AT_SYMLINK_NOFOLLOW) != 0 ||
            ::utimensat(folder, name, times.data(), AT_SYMLINK_NOFOLLOW) != 0) {
            return change_failure(errno);
        }
        note_copied(from.info);
        return {};
    }

    // Starts copying a folder whose copy is made: it is filled from the next step on.
    [[nodiscard]] Done enter(Opened from, base::UniqueFd to, std::string relative) {
        std::optional<mode_t> mode_after;
        // This user fills the copy, so it must be writable and searchable until it is full.
        constexpr mode_t kFillable = 0300;
        if (!move()) {
            auto made_info = stat_at(to.get(), "", AT_EMPTY_PATH);
            if (!made_info) {
                return std::unexpected(std::move(made_info).error());
            }
            const mode_t mode = made_info->stx_mode & 0777;
            if ((mode & kFillable) != kFillable) {
                if (::fchmod(to.get(), mode | kFillable) != 0) {
                    return change_failure(errno);
                }
                mode_after = mode;
            }
        }
        note_copied(from.info);
        const int source_fd = from.fd.get();
        levels.push_back({std::move(from), std::move(to), std::move(relative), {}, 0, mode_after});
        auto entries = read_folder_at(source_fd);
        if (!entries) {
            return std::unexpected(ChangeFailure(std::move(entries.error())));
        }
        levels.back().entries = std::move(*entries);
        return {};
    }

    // Gives a filled folder its mode, and under the move rules what a rename keeps.
    [[nodiscard]] Done leave(Level& level) const {
        if (move()) {
            return keep_what_a_rename_keeps(level.source.fd.get(), level.source.info, level.target.get());
        }
        if (level.mode_after && ::fchmod(level.target.get(), *level.mode_after) != 0) {
            return change_failure(errno);
        }
        return {};
    }

    bool looped(const FileId& id) const {
        return std::ranges::any_of(levels, [&](const Level& open) { return id_of(open.source.info) == id; }) ||
               made.contains(id) || outside.contains(id);
    }

    [[nodiscard]] Done copy_entry(const std::string& name) {
        Level& level = levels.back();
        const int source_folder = level.source.fd.get();
        const int target_folder = level.target.get();
        std::string relative = level.relative.empty() ? name : level.relative + "/" + name;
        auto from = open_item(source_folder, name.c_str(), rules);
        if (!from) {
            return std::unexpected(std::move(from).error());
        }
        const FileId id = id_of(from->info);
        const bool folder = is_folder(from->info);
        if (folder && looped(id)) {
            return change_failure(ELOOP);
        }
        const bool more_names = move() && !folder && from->info.stx_nlink > 1;
        if (more_names) {
            if (const auto first = first_name.find(id); first != first_name.end()) {
                if (::linkat(target.get(), first->second.c_str(), target_folder, name.c_str(), 0) != 0) {
                    return change_failure(errno);
                }
                note_copied(from->info);
                return {};
            }
        }
        auto to = make(target_folder, name.c_str(), *from);
        if (!to) {
            return std::unexpected(std::move(to).error());
        }
        if (folder) {
            return enter(std::move(*from), std::move(*to), std::move(relative));
        }
        auto done = S_ISLNK(from->info.stx_mode) ? finish_link(*from, target_folder, name.c_str())
                                                 : fill_file(*from, std::move(*to), target_folder, name.c_str());
        if (done && more_names) {
            first_name.emplace(id, std::move(relative));
        }
        return done;
    }

    // Runs the walk until the last folder is filled or the first failure.
    [[nodiscard]] Done walk() {
        Done outcome;
        while (!levels.empty() && outcome) {
            Level& level = levels.back();
            if (level.next == level.entries.size()) {
                outcome = leave(level);
                levels.pop_back();
                continue;
            }
            const std::string name = level.entries[level.next++].name;
            outcome = copy_entry(name);
        }
        return unwind(std::move(outcome));
    }

    // Closes the folders still open after a failure, each with the mode it was made for.
    [[nodiscard]] Done unwind(Done outcome) {
        for (; !levels.empty(); levels.pop_back()) {
            if (!move()) {
                if (auto left = leave(levels.back()); !left) {
                    outcome = outcome ? left : outcome;
                }
            }
        }
        return outcome;
    }
};

TreeCopy::TreeCopy(std::unique_ptr<State> state) : state_(std::move(state)) {}
TreeCopy::TreeCopy(TreeCopy&& other) noexcept = default;
TreeCopy& TreeCopy::operator=(TreeCopy&& other) noexcept = default;
TreeCopy::~TreeCopy() = default;

std::expected<TreeCopy, ChangeFailure> TreeCopy::open(const std::string& source, CopyRules rules) {
    auto opened = open_item(AT_FDCWD, source.c_str(), rules);
    if (!opened) {
        return std::unexpected(std::move(opened).error());
    }
    auto state = std::make_unique<State>();
    state->source_path = source;
    state->rules = rules;
    if (rules == CopyRules::copy && is_folder(opened->info)) {
        // Up from the folder by "..", which the root answers with itself.
        base::UniqueFd at(::fcntl(opened->fd.get(), F_DUPFD_CLOEXEC, 0));
        for (auto info = stat_at(at.get(), "", AT_EMPTY_PATH); info && state->outside.insert(id_of(*info)).second;
             info = stat_at(at.get(), "", AT_EMPTY_PATH)) {
            at.reset(::openat(at.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        }
    }
    state->source = std::move(*opened);
    return TreeCopy(std::move(state));
}

bool TreeCopy::folder() const {
    return is_folder(state_->source.info);
}

std::expected<void, ChangeFailure> TreeCopy::start_at(const std::string& target) {
    auto made = state_->make(AT_FDCWD, target.c_str(), state_->source);
    if (!made) {
        return std::unexpected(std::move(made).error());
    }
    state_->target_path = target;
    state_->target = std::move(*made);
    return {};
}

std::expected<void, ChangeFailure> TreeCopy::run() {
    State& state = *state_;
    const char* target = state.target_path.c_str();
    if (S_ISLNK(state.source.info.stx_mode)) {
        return state.finish_link(state.source, AT_FDCWD, target);
    }
    if (!is_folder(state.source.info)) {
        return state.fill_file(state.source, std::move(state.target), AT_FDCWD, target);
    }
    base::UniqueFd top(::fcntl(state.target.get(), F_DUPFD_CLOEXEC, 0));
    if (top.get() < 0) {
        return change_failure(errno);
    }
    Opened source{state.source.info, base::UniqueFd(::fcntl(state.source.fd.get(), F_DUPFD_CLOEXEC, 0)), {}};
    if (source.fd.get() < 0) {
        return change_failure(errno);
    }
    auto entered = state.enter(std::move(source), std::move(top), {});
    return entered ? state.walk() : state.unwind(std::move(entered));
}

std::expected<void, ChangeFailure> TreeCopy::undo() {
    State& state = *state_;
    const char* target = state.target_path.c_str();
    const auto top = stat_at(AT_FDCWD, target, AT_SYMLINK_NOFOLLOW);
    if (!top || !state.made.contains(id_of(*top))) {
        return {};
    }
    if (!is_folder(*top)) {
        return ::unlinkat(AT_FDCWD, target, 0) == 0 ? Done() : Done(change_failure(errno));
    }
    // A folder of this user's own must let the user take out what it holds.
    const auto open_up = [](int folder, const char* name, const Info& info) -> Done {
        if ((info.stx_mode & S_IRWXU) != S_IRWXU && info.stx_uid == ::geteuid() &&
            ::fchmodat(folder, name, (info.stx_mode & 07777) | S_IRWXU, 0) != 0) {
            return change_failure(errno);
        }
        return {};
    };
    if (auto opened = open_up(AT_FDCWD, target, *top); !opened) {
        return opened;
    }
    const base::UniqueFd folder(::open(target, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.get() < 0) {
        return change_failure(errno);
    }
    const auto remove_folder = [](int holder, const char* name) -> Done {
        // What another program put there keeps its folder.
        if (::unlinkat(holder, name, AT_REMOVEDIR) != 0 && errno != ENOTEMPTY && errno != EEXIST) {
            return change_failure(errno);
        }
        return {};
    };
    auto emptied = walk_below(
        folder.get(),
        [&](int holder, const std::string& name, const Info& info) -> std::expected<bool, ChangeFailure> {
            if (!state.made.contains(id_of(info))) {
                return false;
            }
            if (is_folder(info)) {
                if (auto opened = open_up(holder, name.c_str(), info); !opened) {
                    return std::unexpected(std::move(opened).error());
                }
                return true;
            }
            if (::unlinkat(holder, name.c_str(), 0) != 0) {
                return change_failure(errno);
            }
            return false;
        },
        [&](int holder, const std::string& name) { return remove_folder(holder, name.c_str()); });
    if (!emptied) {
        return emptied;
    }
    return remove_folder(AT_FDCWD, target);
}

TreeCopy::Left TreeCopy::left_at_source() const {
    const State& state = *state_;
    const auto top = stat_at(AT_FDCWD, state.source_path.c_str(), state.move() ? AT_SYMLINK_NOFOLLOW : 0);
    if (!top) {
        return top.error().reason == std::errc::no_such_file_or_directory ? Left::none : Left::some;
    }
    if (id_of(*top) != id_of(state.source.info)) {
        return Left::none;
    }
    std::size_t found = state.copied.contains(id_of(*top)) ? 1 : 0;
    if (found == 1 && is_folder(*top)) {
        const base::UniqueFd folder(::open(state.source_path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        const auto walked = folder.get() < 0
                                ? Done(change_failure(errno))
                                : walk_below(
                                      folder.get(),
                                      [&](int, const std::string&, const Info& info) {
                                          const bool kept = state.copied.contains(id_of(info));
                                          found += kept ? 1 : 0;
                                          return std::expected<bool, ChangeFailure>(kept && is_folder(info));
                                      },
                                      [](int, const std::string&) { return Done(); });
        if (!walked) {
            return Left::some;
        }
    }
    return found == state.copied_names ? Left::all : Left::some;
}

}  // namespace platform
