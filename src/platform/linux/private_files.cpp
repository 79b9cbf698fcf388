#include "platform/private_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>
#include <cerrno>

#include "base/os_error.hpp"
#include "base/unique_fd.hpp"

namespace platform {
namespace {

std::unexpected<std::string> os_failure(int errnum) {
    return std::unexpected(base::os_error_text(errnum));
}

}  // namespace

bool is_own_private_folder(const struct stat& info) {
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string temp_folder() {
    return g_get_tmp_dir();
}

std::expected<void, std::string> ensure_private_folder(const std::string& path) {
    const std::string::size_type slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        if (g_mkdir_with_parents(path.substr(0, slash).c_str(), 0700) != 0) {
            return os_failure(errno);
        }
    }
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return os_failure(errno);
    }
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return os_failure(errno);
    }
    if (!is_own_private_folder(info)) {
        return os_failure(EACCES);
    }
    return {};
}

std::expected<std::string, std::string> make_private_subfolder(const std::string& parent, std::string_view prefix) {
    std::string pattern = parent + "/" + std::string(prefix) + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        return os_failure(errno);
    }
    return pattern;
}

std::expected<void, std::string> create_empty_file(const std::string& path) {
    const base::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() < 0) {
        return os_failure(errno);
    }
    return {};
}

std::expected<void, std::string> append_to_file(const std::string& path, std::string_view bytes) {
    const base::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        return os_failure(errno);
    }
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd.get(), bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return os_failure(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

std::expected<void, std::string> make_runnable(const std::string& path) {
    if (::chmod(path.c_str(), 0700) != 0) {
        return os_failure(errno);
    }
    return {};
}

std::expected<void, std::string> remove_file(const std::string& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        return os_failure(errno);
    }
    return {};
}

std::expected<void, std::string> remove_empty_folder(const std::string& path) {
    if (::rmdir(path.c_str()) != 0 && errno != ENOENT) {
        return os_failure(errno);
    }
    return {};
}

std::expected<std::uint64_t, std::string> regular_file_size(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return os_failure(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return os_failure(EINVAL);
    }
    return static_cast<std::uint64_t>(info.st_size);
}

}  // namespace platform
