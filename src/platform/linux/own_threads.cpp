#include "platform/own_threads.hpp"

#include <sys/stat.h>

#include <string>

namespace platform {

bool is_own_thread(std::uint32_t id) {
    // /proc/self/task lists exactly the threads of this thread group.
    struct stat info {};
    return id != 0 && ::stat(("/proc/self/task/" + std::to_string(id)).c_str(), &info) == 0;
}

}  // namespace platform
