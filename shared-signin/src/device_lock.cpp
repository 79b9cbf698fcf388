/*
 * Coordinates processes through a lock file in the sign-in folder: creating it takes the lock, and
 * removing it gives the lock back. acquire_device_lock retries until it can create the file or the
 * time is up, clearing away a file that has grown too old. The DeviceLock it returns owns the
 * folder and the file and releases on destruction. The age counts from the write at acquisition,
 * so a holder should be done within kStaleLockAge.
 */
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

// File times are wall clock times, so the age needs this clock; the steady clock has another zero
// point.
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
    // A file dated 5 seconds ahead has an age of -5 s, which is never above the limit.
    return realtime_now() - modified > kStaleLockAge;
}

}  // namespace

DeviceLock::DeviceLock(base::UniqueFd dir, base::UniqueFd file) : dir_(std::move(dir)), file_(std::move(file)) {}

// Clears held_ in the source, so its destructor does not remove the lock that has moved on.
DeviceLock::DeviceLock(DeviceLock&& other) noexcept
    : dir_(std::move(other.dir_)), file_(std::move(other.file_)), held_(std::exchange(other.held_, false)) {}

DeviceLock::~DeviceLock() {
    release();
}

void DeviceLock::release() {
    if (!held_) {
        return;
    }
    held_ = false;
    struct stat mine {};
    struct stat there {};
    // The name is removed only while it still leads to our own file. If another process took the
    // lock over as stale, the inode differs and its file stays.
    if (::fstat(file_.get(), &mine) == 0 && ::fstatat(dir_.get(), kLockName, &there, AT_SYMLINK_NOFOLLOW) == 0 &&
        mine.st_dev == there.st_dev && mine.st_ino == there.st_ino) {
        (void)::unlinkat(dir_.get(), kLockName, 0);
    }
    // Closed last: while the file is open its inode number cannot pass to a new file, which the
    // comparison above depends on.
    file_.reset();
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
            return DeviceLock(std::move(*folder), std::move(file));
        }
        if (errno != EEXIST) {
            return std::unexpected(LockFailure{false, base::os_error_text(errno)});
        }
        // A stale lock that cannot be removed (a folder in its place, say) is waited
        // out like a fresh one, so the loop cannot spin for ever.
        if (is_stale(folder->get()) && ::unlinkat(folder->get(), kLockName, 0) == 0) {
            continue;
        }
        // Checked after an attempt, so even a zero timeout tries once. Only this failure carries
        // true; the others are errors that waiting would not cure.
        if (std::chrono::steady_clock::now() - started >= timeout) {
            return std::unexpected(LockFailure{true, "busy"});
        }
        std::this_thread::sleep_for(kLockRetry);
    }
}

}  // namespace shared_signin
