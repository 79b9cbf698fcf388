#pragma once

#include "platform/spawn.hpp"

#include <string>
#include <vector>

namespace platform {

// msiexec /i <package> /qn. Linux cannot install a Windows package, so it answers what
// msiexec answers for a package built for another platform (1633); other argument lists
// answer 1639, invalid command line.
RunResult msiexec_stand_in(const std::vector<std::string>& args);

// The installed-programs script: Linux has no uninstall keys, so the family's programs are
// the installed Debian packages whose maintainer and name, joined by a space, contain the
// family's name. Printed as the script prints them: one JSON array, keys in its order.
RunResult run_installed_programs_script();

}  // namespace platform
