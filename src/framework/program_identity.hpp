#pragma once

#include <string_view>

namespace framework {

// Names the program and its windows' class after the identifier, so desktops
// group its windows and find its .desktop file. Needs no display.
void set_program_identity(std::string_view identifier);

}  // namespace framework
