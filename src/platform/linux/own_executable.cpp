#include "platform/own_executable.hpp"

#include "base/os_error.hpp"

#include <unistd.h>
#include <cerrno>

namespace platform {

std::expected<std::string, std::string> own_executable_path() {
    // readlink does not say whether it had to cut the path, so the buffer
    // grows until the answer leaves room to spare.
    std::string path(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0) {
            return std::unexpected(base::os_error_text(errno));
        }
        if (static_cast<std::size_t>(length) < path.size()) {
            path.resize(static_cast<std::size_t>(length));
            return path;
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace platform
