#pragma once

#include "framework/command_row.hpp"

#include <span>
#include <string_view>
#include <vector>

namespace shell {

// Every row the program serves: the subsystems' tables, joined in name order.
std::span<const framework::CommandRow> command_table();

// The names of the table, in its order; the permission tables are built from them.
std::vector<std::string_view> command_names();

// Serves the program's own commands by exact name. On a match it takes the call
// over and answers it: at once for a command that runs at once, from a task for
// one that runs as a task. False when it serves no command of that name; the
// call is then left as it was.
bool command_dispatcher(framework::CommandCall& call);

}  // namespace shell
