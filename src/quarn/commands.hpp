#pragma once

#include "framework/command_row.hpp"

#include <span>

namespace quarn {

// The catalogue commands: downloads into the catalogue slot, installs, the installed list
// and launching.
std::span<const framework::CommandRow> command_rows();

}  // namespace quarn
