#include "platform/home.hpp"

#include <cstdlib>

namespace platform {

std::optional<std::string> home_env() {
    const char* home = std::getenv("HOME");
    if (home == nullptr) {
        return std::nullopt;
    }
    return std::string(home);
}

}  // namespace platform
