#pragma once

#include "framework/command_row.hpp"

#include <span>

namespace terminal {

// The terminal's commands, each with the entry that reads its arguments.
std::span<const framework::CommandRow> command_rows();

}  // namespace terminal
