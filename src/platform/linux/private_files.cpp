#include "platform/private_files.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>

#include <cerrno>

#include "base/expected.hpp"
#include "base/os_error.hpp"
#include "base/unique_fd.hpp"
#include "platform/linux/text_file.hpp"

namespace platform {
namespace {

std::unexpected<std::string> os_failure(int errnum) {
    return std::unexpected(base::os_error_text(errnum));
}

std::unexpected<std::string> last_os_failure() {
    return os_failure(errno);
}

// A folder is ours when no other user could have placed it or may change what is in it: a
// real folder (the status of the name itself, not of a link's target) owned by this user
// with no group or other write access.
bool is_own_private_folder(const struct stat& info) {
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

[[nodiscard]] std::expected<void, std::string> make_folder(const std::string& path) {
    const std::string::size_type slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        if (g_mkdir_with_parents(path.substr(0, slash).c_str(), 0700) != 0) {
            return last_os_failure();
        }
    }
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return last_os_failure();
    }
    return {};
}

std::expected<void, std::string> write_all(int fd, std::string_view bytes) {
    if (!linux_files::write_all(fd, bytes)) {
        return last_os_failure();
    }
    return {};
}

}  // namespace

std::string temp_folder() {
    return g_get_tmp_dir();
}

std::expected<void, std::string> ensure_private_folder(const std::string& path) {
    if (auto made = make_folder(path); !made) {
        return made;
    }
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return last_os_failure();
    }
    if (!is_own_private_folder(info)) {
        return os_failure(EACCES);
    }
    return {};
}

std::expected<PrivateFolder, std::string> PrivateFolder::open(const std::string& path, bool create) {
    if (create) {
        if (auto made = make_folder(path); !made) {
            return base::error_of(std::move(made));
        }
    }
    base::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0) {
        // A link in the folder's place reads as not being a folder.
        return last_os_failure();
    }
    if (!is_own_private_folder(info)) {
        return os_failure(EACCES);
    }
    return PrivateFolder(std::move(fd));
}

std::expected<std::optional<base::UniqueFd>, std::string> PrivateFolder::create_new(std::string_view name,
                                                                                    std::string_view text) const {
    const std::string file_name(name);
    base::UniqueFd file(
        ::openat(fd_.get(), file_name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (file.get() < 0) {
        if (errno == EEXIST) {
            return std::nullopt;
        }
        return last_os_failure();
    }
    if (auto written = write_all(file.get(), text); !written) {
        ::unlinkat(fd_.get(), file_name.c_str(), 0);
        return base::error_of(std::move(written));
    }
    return std::optional<base::UniqueFd>(std::move(file));
}

std::optional<std::chrono::system_clock::time_point> PrivateFolder::modified(std::string_view name) const {
    struct stat info {};
    if (::fstatat(fd_.get(), std::string(name).c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
    }
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
}

bool PrivateFolder::holds(std::string_view name, const base::UniqueFd& file) const {
    struct stat held {};
    struct stat there {};
    return ::fstat(file.get(), &held) == 0 &&
           ::fstatat(fd_.get(), std::string(name).c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
           held.st_dev == there.st_dev && held.st_ino == there.st_ino;
}

std::expected<void, std::string> PrivateFolder::remove(std::string_view name) const {
    if (::unlinkat(fd_.get(), std::string(name).c_str(), 0) != 0) {
        return last_os_failure();
    }
    return {};
}

std::optional<std::string> PrivateFolder::read_small(std::string_view name, std::size_t cap) const {
    // Shorter than cap: a file that fills it is not the small file it should be.
    if (cap == 0) {
        return std::nullopt;
    }
    return linux_files::read_text_at(fd_.get(), std::string(name).c_str(), cap - 1, O_NOFOLLOW);
}
std::expected<void, std::string> PrivateFolder::replace(std::string_view name, std::string_view text) const {
    const std::string target(name);
    const std::string temporary = target + "." + std::to_string(::getpid()) + ".tmp";
    // One left by an earlier run of a process with this pid.
    ::unlinkat(fd_.get(), temporary.c_str(), 0);
    base::UniqueFd file(
        ::openat(fd_.get(), temporary.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.get() < 0) {
        return last_os_failure();
    }
    auto written = write_all(file.get(), text);
    file.reset();
    if (written && ::renameat(fd_.get(), temporary.c_str(), fd_.get(), target.c_str()) != 0) {
        written = last_os_failure();
    }
    if (!written) {
        ::unlinkat(fd_.get(), temporary.c_str(), 0);
    }
    return written;
}

std::optional<FolderLock> FolderLock::take(const std::string& path, Kind kind) {
    base::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        return std::nullopt;
    }
    while (::flock(fd.get(), kind == Kind::shared ? LOCK_SH : LOCK_EX) != 0) {
        if (errno != EINTR) {
            return std::nullopt;
        }
    }
    return FolderLock(std::move(fd));
}

std::expected<std::string, std::string> make_private_subfolder(const std::string& parent, std::string_view prefix) {
    std::string pattern = parent + "/" + std::string(prefix) + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        return last_os_failure();
    }
    return pattern;
}

std::expected<void, std::string> create_empty_file(const std::string& path) {
    const base::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() < 0) {
        return last_os_failure();
    }
    return {};
}

std::expected<void, std::string> append_to_file(const std::string& path, std::string_view bytes) {
    const base::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        return last_os_failure();
    }
    return write_all(fd.get(), bytes);
}

std::expected<void, std::string> make_runnable(const std::string& path) {
    if (::chmod(path.c_str(), 0700) != 0) {
        return last_os_failure();
    }
    return {};
}

std::expected<void, std::string> remove_file(const std::string& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        return last_os_failure();
    }
    return {};
}

std::expected<void, std::string> remove_empty_folder(const std::string& path) {
    if (::rmdir(path.c_str()) != 0 && errno != ENOENT) {
        return last_os_failure();
    }
    return {};
}

std::expected<std::uint64_t, std::string> regular_file_size(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return last_os_failure();
    }
    if (!S_ISREG(info.st_mode)) {
        return os_failure(EINVAL);
    }
    return static_cast<std::uint64_t>(info.st_size);
}

}  // namespace platform
