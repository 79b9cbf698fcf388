#pragma once

#include "main/command_road.hpp"

// The permission tables are built from the program's command table, handed in
// before any test asks for them, as at start.
inline const bool kCommandTablesStarted = shell::start_command_tables().has_value();
