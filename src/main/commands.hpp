#pragma once

#include "framework/command_row.hpp"

#include <span>

namespace shell {

// The shell's own commands: windows, further copies, readiness, gates and speech.
std::span<const framework::CommandRow> command_rows();

}  // namespace shell
