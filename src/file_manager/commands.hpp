#pragma once

#include "framework/command_row.hpp"

#include <span>

namespace fm {

// The File Manager's commands, each with the entry that reads its arguments. The bodies test the
// built-in panel address.
std::span<const framework::CommandRow> command_rows();

}  // namespace fm
