#pragma once

#include "platform/spawn.hpp"

#include <string>
#include <vector>

namespace platform {

// reg. Linux has no installer registry, so a query of the installer language answers as Windows
// does for a value that does not exist: nothing on stdout, an error line, exit code 1.
RunResult reg_stand_in(const std::vector<std::string>& args);

}  // namespace platform
