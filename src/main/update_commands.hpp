#pragma once

#include "framework/command_row.hpp"

#include <span>

namespace shell {

// The self-update commands over the update download slot.
std::span<const framework::CommandRow> update_command_rows();

}  // namespace shell
