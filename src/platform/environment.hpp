#pragma once

#include <optional>
#include <string>

namespace platform {

// The value of one variable of this process's environment, read on every call; nothing when
// it is unset.
std::optional<std::string> environment_variable(const std::string& name);

// Sets the variable to the value only when it is not set at all; a variable set to anything,
// the empty text included, stays as it is. Answers false when the environment could not be
// changed.
[[nodiscard]] bool set_environment_default(const std::string& name, const std::string& value);

}  // namespace platform
