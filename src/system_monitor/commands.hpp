#pragma once

#include "framework/command_row.hpp"

#include <span>

namespace sysmon {

// The System Monitor's commands, each with the entry that reads its arguments.
std::span<const framework::CommandRow> command_rows();

}  // namespace sysmon
