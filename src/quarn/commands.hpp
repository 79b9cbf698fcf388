#pragma once

#include "framework/command_row.hpp"

#include <span>

namespace quarn {

// The installation commands: the catalogue's downloads, installs, installed list and launching,
// and the self-update's download and install.
std::span<const framework::CommandRow> command_rows();

}  // namespace quarn
