#include "platform/linux/pidfd.hpp"

#include <sys/syscall.h>
#include <unistd.h>

namespace platform::linux_pidfd {

// Called through syscall because glibc 2.36 declares the wrappers without C linkage.
base::UniqueFd open(pid_t pid) {
    return base::UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
}

int send_signal(const base::UniqueFd& pidfd, int signal) {
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd.get(), signal, nullptr, 0));
}

}  // namespace platform::linux_pidfd
