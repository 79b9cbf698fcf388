#include "device_lock.hpp"

#include "base/os_error.hpp"
#include "signin_dir.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <thread>
#include <utility>

namespace shared_signin {
namespace {

constexpr const char* kLockName = "device.lock";

std::chrono::nanoseconds realtime_now() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// A lock whose age cannot be read, or that lies in the future, counts as fresh.
bool is_stale(int dir_fd) {
    struct stat info {};
    if (::fstatat(dir_fd, kLockName, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return false;
    }
    const auto modified = std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec);
    return realtime_now() - modified > kStaleLockAge;
}

}  // namespace

DeviceLock::DeviceLock(base::UniqueFd dir, dev_t device, ino_t inode)
    : dir_(std::move(dir)), device_(device), inode_(inode) {}

DeviceLock::DeviceLock(DeviceLock&& other) noexcept
    : dir_(std::move(other.dir_)), device_(other.device_), inode_(other.inode_),
      held_(std::exchange(other.held_, false)) {}

DeviceLock::~DeviceLock() {
    release();
}

void DeviceLock::release() {
    if (!held_) {
        return;
    }
    held_ = false;
    struct stat info {};
    if (::fstatat(dir_.get(), kLockName, &info, AT_SYMLINK_NOFOLLOW) == 0 && info.st_dev == device_ &&
        info.st_ino == inode_) {
        (void)::unlinkat(dir_.get(), kLockName, 0);
    }
}

std::expected<DeviceLock, LockFailure> acquire_device_lock(const std::string& dir, std::chrono::nanoseconds timeout) {
    auto folder = open_signin_dir(dir, true);
    if (!folder) {
        return std::unexpected(LockFailure{false, std::move(folder.error())});
    }
    const auto started = std::chrono::steady_clock::now();
    while (true) {
        base::UniqueFd file(
            ::openat(folder->get(), kLockName, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (file.get() >= 0) {
            const std::string pid = std::to_string(::getpid());
            (void)!::write(file.get(), pid.data(), pid.size());
            struct stat info {};
            (void)::fstat(file.get(), &info);
            return DeviceLock(std::move(*folder), info.st_dev, info.st_ino);
        }
        if (errno != EEXIST) {
            return std::unexpected(LockFailure{false, base::os_error_text(errno)});
        }
        if (is_stale(folder->get())) {
            (void)::unlinkat(folder->get(), kLockName, 0);
            continue;
        }
        if (std::chrono::steady_clock::now() - started >= timeout) {
            return std::unexpected(LockFailure{true, "busy"});
        }
        std::this_thread::sleep_for(kLockRetry);
    }
}

}  // namespace shared_signin
