#pragma once

#include <expected>
#include <string>

namespace platform {

// The path of the running program's executable file, or the system's error text.
[[nodiscard]] std::expected<std::string, std::string> own_executable_path();

}  // namespace platform
