#pragma once

#include "base/unique_fd.hpp"

#include <sys/types.h>

namespace platform::linux_pidfd {

// A descriptor of the process, or -1 with errno set (ENOSYS on kernels without pidfds).
base::UniqueFd open(pid_t pid);

// Sends the signal through the descriptor; 0, or -1 with errno set.
int send_signal(const base::UniqueFd& pidfd, int signal);

}  // namespace platform::linux_pidfd
