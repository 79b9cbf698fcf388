#pragma once

#include "base/unique_fd.hpp"
#include "platform/private_files.hpp"

#include <chrono>
#include <expected>
#include <string>

namespace shared_signin {

// Lets one program of the family at a time change the shared record: the file
// "device.lock" in the sign-in folder, holding the holder's pid. Released when dropped.
class DeviceLock {
public:
    DeviceLock(platform::PrivateFolder dir, base::UniqueFd file);
    DeviceLock(DeviceLock&& other) noexcept;
    DeviceLock& operator=(DeviceLock&&) = delete;
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;
    ~DeviceLock();

    bool held() const { return held_; }
    // Deletes the lock file, but only while it is still the one this holder made:
    // a holder that ran past the stale time may have lost it to another program.
    void release();

private:
    platform::PrivateFolder dir_;
    // Kept open while held, so the file's inode cannot be reused by a later lock file.
    base::UniqueFd file_;
    bool held_ = true;
};

// A lock file older than this was left by a program that ended without releasing it.
inline constexpr std::chrono::seconds kStaleLockAge{20};
inline constexpr std::chrono::milliseconds kLockRetry{40};

struct LockFailure {
    // True when another holder kept the lock for the whole time-out.
    bool busy = false;
    std::string text;
};

// Creates the folder and the lock file, waiting up to the time-out for another
// holder; a stale lock is removed and taken at once. At least one attempt is made.
std::expected<DeviceLock, LockFailure> acquire_device_lock(const std::string& dir, std::chrono::nanoseconds timeout);

}  // namespace shared_signin
