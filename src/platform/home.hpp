#pragma once

#include <optional>
#include <string>

namespace platform {

// The user's home folder from HOME, read on every call; nothing when it is unset.
std::optional<std::string> home_env();

}  // namespace platform
