#include "platform/files.hpp"

#include "base/expected.hpp"
#include "base/unique_fd.hpp"
#include "platform/linux/os_failure.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <tuple>

namespace platform {
namespace {

using linux_files::change_failure;
using linux_files::failure;

[[nodiscard]] std::expected<FileMetadata, std::string> metadata_at(int dir_fd, const char* path, int flags) {
    struct statx info {};
    if (::statx(dir_fd, path, flags, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) {
        return failure(errno);
    }
    FileMetadata metadata;
    metadata.folder = S_ISDIR(info.stx_mode);
    metadata.link = S_ISLNK(info.stx_mode);
    metadata.regular = S_ISREG(info.stx_mode);
    metadata.read_only = (info.stx_mode & 0222) == 0;
    metadata.permissions = info.stx_mode & 0777;
    metadata.size = info.stx_size;
    if ((info.stx_mask & STATX_BTIME) != 0) {
        metadata.created = info.stx_btime.tv_sec;
    }
    metadata.modified = info.stx_mtime.tv_sec;
    metadata.device = makedev(info.stx_dev_major, info.stx_dev_minor);
    metadata.inode = info.stx_ino;
    return metadata;
}

DIR* as_dir(void* dir) {
    return static_cast<DIR*>(dir);
}

bool is_dot_or_dot_dot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

std::expected<FileMetadata, std::string> own_metadata(const std::string& path) {
    return metadata_at(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW);
}

std::expected<FileMetadata, std::string> target_metadata(const std::string& path) {
    return metadata_at(AT_FDCWD, path.c_str(), 0);
}

std::expected<FolderReading, std::string> FolderReading::open(const std::string& path) {
    return open_folder(base::UniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
}

std::expected<FolderReading, std::string> FolderReading::open_folder(base::UniqueFd fd) {
    if (fd.get() < 0) {
        return failure(errno);
    }
    DIR* dir = ::fdopendir(fd.get());
    if (dir == nullptr) {
        return failure(errno);
    }
    // The stream owns the descriptor now; closedir closes it.
    std::ignore = fd.release();
    return FolderReading(dir);
}

std::expected<FolderReading, std::string> FolderReading::open_at(int folder_fd) {
    return open_folder(base::UniqueFd(::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
}

FolderReading::FolderReading(FolderReading&& other) noexcept : dir_(std::exchange(other.dir_, nullptr)) {}

FolderReading& FolderReading::operator=(FolderReading&& other) noexcept {
    if (this != &other) {
        if (dir_ != nullptr) {
            ::closedir(as_dir(dir_));
        }
        dir_ = std::exchange(other.dir_, nullptr);
    }
    return *this;
}

FolderReading::~FolderReading() {
    if (dir_ != nullptr) {
        ::closedir(as_dir(dir_));
    }
}

std::optional<FolderEntry> FolderReading::next() {
    for (;;) {
        const dirent* entry = ::readdir(as_dir(dir_));
        if (entry == nullptr) {
            return std::nullopt;
        }
        if (is_dot_or_dot_dot(entry->d_name)) {
            continue;
        }
        FolderEntry found{entry->d_name, EntryKind::other};
        if (entry->d_type == DT_DIR) {
            found.kind = EntryKind::folder;
        } else if (entry->d_type == DT_LNK) {
            found.kind = EntryKind::link;
        } else if (entry->d_type == DT_UNKNOWN) {
            // Some file systems leave the type out of the reading.
            if (const auto own = own_metadata_of(found.name)) {
                found.kind = own->link ? EntryKind::link : own->folder ? EntryKind::folder : EntryKind::other;
            }
        }
        return found;
    }
}

std::expected<FileMetadata, std::string> FolderReading::own_metadata_of(const std::string& name) const {
    return metadata_at(::dirfd(as_dir(dir_)), name.c_str(), AT_SYMLINK_NOFOLLOW);
}

namespace {

std::expected<std::vector<FolderEntry>, std::string> read_all(std::expected<FolderReading, std::string> reading) {
    if (!reading) {
        return base::error_of(std::move(reading));
    }
    std::vector<FolderEntry> entries;
    while (auto entry = reading->next()) {
        entries.push_back(std::move(*entry));
    }
    return entries;
}

}  // namespace

std::expected<std::vector<FolderEntry>, std::string> read_folder(const std::string& path) {
    return read_all(FolderReading::open(path));
}

std::expected<std::vector<FolderEntry>, std::string> read_folder_at(int folder_fd) {
    return read_all(FolderReading::open_at(folder_fd));
}

std::expected<void, std::string> create_new_file(const std::string& path) {
    const base::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.get() < 0) {
        return failure(errno);
    }
    return {};
}

std::expected<void, std::string> make_folders(const std::string& path) {
    // Each prefix that ends a component, the whole path last.
    for (std::size_t end = 0; end <= path.size(); ++end) {
        if (end != path.size() && (path[end] != '/' || end == 0 || path[end - 1] == '/')) {
            continue;
        }
        const std::string prefix = path.substr(0, end);
        if (prefix.empty() || ::mkdir(prefix.c_str(), 0777) == 0) {
            continue;
        }
        const int saved = errno;
        struct stat info {};
        if (saved == EEXIST && ::stat(prefix.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            continue;
        }
        return failure(saved);
    }
    return {};
}

std::expected<void, ChangeFailure> rename_no_replace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return {};
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return change_failure(errno);
    }
    // A file system without the no-replace flag: test first. Another process may create the
    // target between the test and the rename; nothing better is offered there.
    struct stat info {};
    if (::lstat(to.c_str(), &info) == 0) {
        return change_failure(EEXIST);
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return change_failure(errno);
    }
    return {};
}

std::expected<void, ChangeFailure> remove_tree(const std::string& path) {
    const std::string_view named = std::string_view(path).substr(0, path.find_last_not_of('/') + 1);
    const std::size_t slash = named.find_last_of('/');
    const std::string holder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : std::string(named.substr(0, slash));
    if (::faccessat(AT_FDCWD, holder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        return change_failure(errno);
    }
    // Depth first with a stack of its own, so a deep tree needs no deep call stack; a folder is
    // removed once everything below it has gone.
    struct Pending {
        std::string path;
        bool emptied = false;
    };
    std::vector<Pending> pending{{path}};
    while (!pending.empty()) {
        const Pending item = pending.back();
        pending.pop_back();
        struct stat info {};
        if (!item.emptied && ::lstat(item.path.c_str(), &info) != 0) {
            return change_failure(errno);
        }
        if (!item.emptied && S_ISDIR(info.st_mode)) {
            if ((info.st_mode & S_IRWXU) != S_IRWXU && info.st_uid == ::geteuid() &&
                ::chmod(item.path.c_str(), (info.st_mode & 07777) | S_IRWXU) != 0) {
                return change_failure(errno);
            }
            auto entries = read_folder(item.path);
            if (!entries) {
                return std::unexpected(ChangeFailure(std::move(entries.error())));
            }
            pending.push_back({item.path, true});
            for (auto& entry : *entries) {
                pending.push_back({item.path + "/" + entry.name});
            }
            continue;
        }
        if ((item.emptied ? ::rmdir(item.path.c_str()) : ::unlink(item.path.c_str())) != 0) {
            return change_failure(errno);
        }
    }
    return {};
}

std::expected<std::string, std::string> read_head(const std::string& path, std::uint64_t max_bytes) {
    const base::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        return failure(errno);
    }
    // A folder opens on Linux; it fails as a file, even where its size reads 0.
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        return failure(errno);
    }
    if (S_ISDIR(info.st_mode)) {
        return failure(EISDIR);
    }
    std::string bytes(static_cast<std::size_t>(max_bytes), '\0');
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
        if (got == 0) {
            break;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return failure(errno);
        }
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

std::optional<std::string> real_path(const std::string& path) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) {
        return std::nullopt;
    }
    return std::string(resolved.get());
}

std::optional<std::string> current_folder() {
    const std::unique_ptr<char, decltype(&std::free)> folder(::getcwd(nullptr, 0), &std::free);
    if (!folder) {
        return std::nullopt;
    }
    return std::string(folder.get());
}

}  // namespace platform
