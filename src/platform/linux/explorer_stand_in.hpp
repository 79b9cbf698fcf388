#pragma once

#include "platform/spawn.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The path made absolute against the current folder, so that a name beginning with "-" never reads
// as an option and "a:b" never as an address; links and missing parts are left as they are.
std::string absolute_path_text(std::string_view path);

// explorer.exe <path>: hands the path to xdg-open, detached, and ends at once.
RunResult explorer_stand_in(const std::vector<std::string>& args);

}  // namespace platform
