#pragma once

#include <optional>
#include <string>

namespace platform {

// The value of one variable of this process's environment, read on every call; nothing when
// it is unset.
std::optional<std::string> environment_variable(const std::string& name);

}  // namespace platform
