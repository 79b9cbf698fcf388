#pragma once

#include "framework/command_row.hpp"

#include <span>

namespace signin {

// The shared sign-in's commands, each with the entry that reads its arguments.
// No entry logs its arguments: they carry tokens and tickets.
std::span<const framework::CommandRow> command_rows();

}  // namespace signin
