#include "platform/environment.hpp"

#include <cstdlib>

namespace platform {

std::optional<std::string> environment_variable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

bool set_environment_default(const std::string& name, const std::string& value) {
    return ::setenv(name.c_str(), value.c_str(), 0) == 0;
}

}  // namespace platform
