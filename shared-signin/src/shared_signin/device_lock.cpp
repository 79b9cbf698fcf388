#include "shared_signin/device_lock.hpp"

#include "base/expected.hpp"
#include "platform/processes.hpp"
#include "shared_signin/signin_dir.hpp"

#include <string>
#include <thread>
#include <utility>

namespace shared_signin {
namespace {

constexpr std::string_view kLockName = "device.lock";

// A lock whose age cannot be read, or that lies in the future, counts as fresh.
bool is_stale(const platform::PrivateFolder& dir) {
    const auto modified = dir.modified(kLockName);
    return modified && std::chrono::system_clock::now() - *modified > kStaleLockAge;
}

}  // namespace

DeviceLock::DeviceLock(platform::PrivateFolder dir, base::UniqueFd file)
    : dir_(std::move(dir)), file_(std::move(file)) {}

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
    if (dir_.holds(kLockName, file_)) {
        base::log_dropped("[tolvi-signin] device lock release", dir_.remove(kLockName));
    }
    file_.reset();
}

std::expected<DeviceLock, LockFailure> acquire_device_lock(const std::string& dir, std::chrono::nanoseconds timeout) {
    auto folder = open_signin_dir(dir, true);
    if (!folder) {
        return std::unexpected(LockFailure{false, std::move(folder.error())});
    }
    const auto started = std::chrono::steady_clock::now();
    while (true) {
        auto created = folder->create_new(kLockName, std::to_string(platform::own_pid()));
        if (!created) {
            return std::unexpected(LockFailure{false, std::move(created.error())});
        }
        if (*created) {
            return DeviceLock(std::move(*folder), std::move(**created));
        }
        // A stale lock that cannot be removed (a folder in its place, say) is waited
        // out like a fresh one, so the loop cannot spin for ever.
        if (is_stale(*folder) && folder->remove(kLockName)) {
            continue;
        }
        if (std::chrono::steady_clock::now() - started >= timeout) {
            return std::unexpected(LockFailure{true, "busy"});
        }
        std::this_thread::sleep_for(kLockRetry);
    }
}

}  // namespace shared_signin
